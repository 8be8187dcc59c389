# The two front doors: `make run` builds and starts Tessarine, `make test` builds and
# runs every test, in the normal build and in the sanitizer build. Both install the
# Debian packages they need first, when any are missing. `make fresh-check` tries both
# on a new minimal Debian 12 root (needs root and the Debian mirror).
.PHONY: run test deps build build-asan bench format fresh-check fuzz fuzz-ci build-fuzz

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan

# Builds only the program it starts, not the tests and benchmarks.
run:
	@scripts/install-deps.sh --with-display
	cmake --preset dev
	cmake --build --preset dev --target tessarine
	./build/dev/app/tessarine

test: build build-asan
	ctest --preset dev
	ctest --preset asan

bench: build
	for b in $$(find build/dev/bench -maxdepth 1 -type f -executable -name 'bench_*'); do QT_QPA_PLATFORM=offscreen $$b; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The fuzz targets, built with clang: `make fuzz` runs each for FUZZ_SECONDS (ten minutes
# unless told), `make fuzz-ci` for a minute each. A crash fails either.
FUZZ_SECONDS ?= 600

build-fuzz:
	@scripts/install-deps.sh --with-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz

fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_SECONDS)

fuzz-ci: build-fuzz
	fuzz/run.sh 60

fresh-check:
	scripts/fresh-check.sh
