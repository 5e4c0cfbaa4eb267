# The two commands of the README: `make run` plays the game, `make test` runs every test.
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local

# test-no-bus: the whole sanitizer suite with a display but no session bus nor dbus-launch.
.PHONY: run test test-no-bus test-arm deps deps-all build build-asan build-arm build-fuzz fuzz install bench profile format tidy clean
.PHONY: web serve test-web web-measure

# The libFuzzer targets under fuzz/ (`make fuzz SECONDS=N` runs each for N seconds).
FUZZERS = scene_loader prefs_reader driver_commands svg_root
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
	@bash tools/tidy.sh
	ctest --preset release -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	@bash tools/test-no-session-bus.sh -j $(JOBS) -R 'Binary|e2e_offscreen' || [ $$? -eq 77 ]
	@bash tools/run-fuzz.sh $(TEST_FUZZ_SECONDS) $(FUZZERS)
	@$(MAKE) --no-print-directory test-arm
	@$(MAKE) --no-print-directory test-web

test-no-bus: build-asan
	@bash tools/test-no-session-bus.sh -j $(JOBS)

# The browser build: build/web/dist/ is the whole page (see docs/phones.md).
WEB := build/web
WEB_JOBS ?= $(if $(filter 1,$(JOBS)),1,$(shell n=$(JOBS); [ $$n -gt 4 ] && n=4; echo $$n))
WEB_PORT ?= 8060
web:
	@bash tools/install-deps.sh web
	@bash tools/web/build-libs.sh $(WEB) $(WEB_JOBS)
	@bash tools/web/data.sh $(WEB)/data
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB)/game -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_PREFIX_PATH=$(CURDIR)/$(WEB)/prefix -DCMAKE_FIND_ROOT_PATH=$(CURDIR)/$(WEB)/prefix \
	  -DGEMTAP_BENCH=OFF -DGEMTAP_WEB_DIST=$(CURDIR)/$(WEB)/dist \
	  -DGEMTAP_WEB_DATA=$(CURDIR)/$(WEB)/data >$(WEB)/game.log 2>&1 || { cat $(WEB)/game.log; exit 1; }
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB)/game -j $(WEB_JOBS)
	@bash tools/web/sizes.sh $(WEB)/dist

# The page played by touch in headless Chromium and Firefox (tests/web/run.mjs); each step's
# screenshot lands in build/web/shots/BROWSER/.
test-web: web
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
	@node tests/web/run.mjs $(WEB)/dist $(WEB)/shots chromium
	@node tests/web/run.mjs $(WEB)/dist $(WEB)/shots firefox

# The figures of docs/performance.md: each file's size gzipped, the first frame, frames a second.
web-measure: web
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
	@node tests/web/measure.mjs $(WEB)/dist

# Serves the page on this machine only, for a person to try: http://127.0.0.1:$(WEB_PORT)/
serve: web
	@node tools/web/serve.mjs $(WEB)/dist $(WEB_PORT)

# The program, its assets, desktop entry, icons and metainfo under $(PREFIX).
install: build
	cmake --install build/release --prefix "$(PREFIX)"

bench: build
	@for b in build/release/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# clang-tidy on the units changed since main (TIDY="--all" for every unit).
tidy: build
	@bash tools/tidy.sh $(TIDY)

# gemtap's menu, game and pause menu left alone beside kdiamond and gweled: one table.
profile: build
	@python3 tools/idle_profile.py --seconds $(PROFILE_SECONDS)

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')

clean:
	rm -rf build
