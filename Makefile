# The two commands of the README: `make run` plays the game, `make test` runs every test.
JOBS ?= $(shell nproc)
ARGS ?=

# test-no-bus: the whole sanitizer suite with a display but no session bus nor dbus-launch.
.PHONY: run test test-no-bus test-arm deps deps-all build build-asan build-arm build-fuzz fuzz bench profile format clean

# The libFuzzer targets under fuzz/ (`make fuzz SECONDS=N` runs each for N seconds).
FUZZERS = scene_loader prefs_reader driver_commands
SECONDS ?= 60
# What `make test` gives each of them.
TEST_FUZZ_SECONDS ?= 20

# What building and running the desktop game needs; `make test` installs every list in
# tools/deps/ but profile.txt (the peers `make profile` compares with; it installs them).
TEST_DEPS = $(filter-out profile,$(basename $(notdir $(wildcard tools/deps/*.txt))))
PROFILE_SECONDS ?= 20

deps:
	@bash tools/install-deps.sh core

deps-all:
	@bash tools/install-deps.sh $(TEST_DEPS)

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

# The SDL-free libraries and tests cross-built for 64-bit ARM (phones' processors), with
# googletest and Box2D cross-built once into build/aarch64/deps (docs/phones.md).
build-arm:
	@bash tools/install-deps.sh arm
	@bash tools/arm-deps.sh build/aarch64/deps $(JOBS)
	@cmake --preset aarch64 >/dev/null
	@cmake --build --preset aarch64 -j $(JOBS)

# Runs them under qemu-aarch64.
test-arm: build-arm
	ctest --preset aarch64 -j $(JOBS)

build-fuzz:
	@bash tools/install-deps.sh fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZERS))

fuzz: build-fuzz
	@bash tools/run-fuzz.sh $(SECONDS) $(FUZZERS)

run: build
	./build/release/gemtap $(ARGS)

test: deps-all build build-asan build-fuzz
	ctest --preset release -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	@bash tools/test-no-session-bus.sh -j $(JOBS) -R 'Binary|e2e_offscreen' || [ $$? -eq 77 ]
	@bash tools/run-fuzz.sh $(TEST_FUZZ_SECONDS) $(FUZZERS)
	@$(MAKE) --no-print-directory test-arm

test-no-bus: build-asan
	@bash tools/test-no-session-bus.sh -j $(JOBS)

bench: build
	@for b in build/release/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# gemtap's menu, game and pause menu left alone beside kdiamond and gweled: one table.
profile: build
	@python3 tools/idle_profile.py --seconds $(PROFILE_SECONDS)

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')

clean:
	rm -rf build
