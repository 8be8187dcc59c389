# The two front doors: `make run` builds and starts Tessarine, `make test` builds and
# runs every test, in the normal build and in the sanitizer build. Both install the
# Debian packages they need first, when any are missing.
.PHONY: run test deps build build-asan build-release bench format

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan

build-release: deps
	cmake --preset release
	cmake --build --preset release

run: build
	@scripts/install-deps.sh --with-display
	./build/dev/app/tessarine

test: build build-asan
	ctest --preset dev
	ctest --preset asan

# Every benchmark in the dev and the release build, their medians side by side.
bench: build build-release
	scripts/bench-both.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
