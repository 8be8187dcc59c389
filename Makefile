# The two front doors: `make run` builds and starts Tessarine, `make test` builds and
# runs every test, in the normal build and in the sanitizer build. Both install the
# Debian packages they need first, when any are missing. `make fresh-check` tries both
# on a new minimal Debian 12 root (needs root and the Debian mirror).
.PHONY: run test deps build build-asan build-release bench format format-check fresh-check slurm-check fuzz fuzz-ci build-fuzz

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

# Builds the two programs, tessarine (which it starts) and tessarine-chart, not the tests and
# benchmarks.
run:
	@scripts/install-deps.sh --with-display
	cmake --preset dev
	cmake --build --preset dev --target tessarine tessarine-chart
	./build/dev/app/tessarine

test: build build-asan
	ctest --preset dev
	ctest --preset asan

# Every benchmark in the dev and the release build, their medians side by side.
bench: build build-release
	scripts/bench-both.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails when a file is not as clang-format would write it.
format-check:
	@scripts/install-deps.sh --with-format
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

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

# tessarine-chart as a four-task Slurm job array on a one-node cluster of the check's own,
# against one plain run (needs root; installs Slurm and munge from Debian where missing).
slurm-check:
	scripts/slurm-check.sh
