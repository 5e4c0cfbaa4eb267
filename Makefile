# The two commands of the README: `make run` plays the game, `make test` runs every test.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test deps deps-all build build-asan bench format tidy clean

# What building and running the desktop game needs; `make test` installs every list in tools/deps/.
deps:
	@bash tools/install-deps.sh core

deps-all:
	@bash tools/install-deps.sh

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

run: build
	./build/release/gemtap $(ARGS)

test: deps-all build build-asan
	@bash tools/tidy.sh
	ctest --preset release -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	@for b in build/release/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# clang-tidy on the units changed since main (TIDY="--all" for every unit).
tidy: build
	@bash tools/tidy.sh $(TIDY)

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')

clean:
	rm -rf build
