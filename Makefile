# Brambole — the two commands that set up a fresh Debian 12 machine (scripts/setup installs make first
# where it is missing, then runs make with the same arguments):
#   make run    installs what is missing to build and run it, builds the program (no test), starts
#               the application
#   make test   installs what is missing, the test tools too, builds, runs every test
# Missing packages are installed by scripts/install-deps, as root or through sudo.
# make bench builds and runs the benchmarks against the reference 7z command, then the stall cases
# again beside one busy loop per core.
# make install builds the program and its two tools alone, optimised and stripped, in build-release and
# installs them for the current user under ~/.local (writing there needs no root); PREFIX=/usr/local (as
# root) installs for every user. It installs only what the program needs to build and run, not the test
# toolchain.
# make uninstall removes what the install put in PREFIX, as the prefix's own manifest lists it.
# make fuzz builds the fuzzing harnesses with clang and runs each for FUZZ_SECONDS.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
RELEASE_BUILD ?= build-release
FUZZ_SECONDS ?= 60
# Harnesses run side by side.
FUZZ_PARALLEL ?= 2
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
PREFIX     ?= $(HOME)/.local
# What make install installs and make run starts: the application and its two tools.
PROGRAM_TARGETS := brambole brambole-7z brambole-lunzip

.PHONY: all deps deps-release deps-fuzz build build-asan build-fuzz build-release run test test-asan fuzz bench \
        clean install uninstall

all: build

deps:
	@scripts/install-deps test

deps-release:
	@scripts/install-deps

deps-fuzz:
	@scripts/install-deps fuzz

# build/ holds the program and, once make test or make bench has built there, the tests: made by make run
# it leaves them out (their packages are the test set's), and the next make test turns them on.
BUILD_TESTS := OFF
build test bench: BUILD_TESTS := ON
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAMBOLE_TESTS=$(BUILD_TESTS) $(CMAKE_ARGS)

# The same optimisation as the tested build, without debug data or any test.
$(RELEASE_BUILD)/build.ninja:
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DBRAMBOLE_TESTS=OFF $(CMAKE_ARGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRAMBOLE_SANITIZER_SET=ON

# Everything under the sanitizers with libFuzzer's coverage hooks, -O1 for speed with usable stacks.
$(FUZZ_BUILD)/build.ninja:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRAMBOLE_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1

build: deps $(BUILD)/build.ninja
	@grep -qx 'BRAMBOLE_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBRAMBOLE_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# A folder made when it held only the layers without Qt gains the window's layers.
build-asan: deps $(ASAN_BUILD)/build.ninja
	@grep -qx 'BRAMBOLE_SANITIZER_SET:BOOL=ON' $(ASAN_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(ASAN_BUILD) -DBRAMBOLE_NATIVE_ONLY=OFF -DBRAMBOLE_SANITIZER_SET=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps-fuzz $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

build-release: deps-release $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The window comes up having built only what the program needs (the application and its two tools, as
# make install builds them), with only the packages that building and running it need; the tests and
# benchmarks are built by make test, in the same folder.
run: deps-release $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)
	$(BUILD)/src/app/brambole

# Every test run gets its own D-Bus session bus, which starts no service of the machine (only those the
# tests start themselves); the test mains give each process private XDG folders.
# After each run, every skipped test is named with the reason it gave, one line each (ctest's summary
# names them without).
test: build build-asan
	dbus-run-session --config-file=tests/support/session-bus.conf -- ctest --test-dir $(BUILD) -j $(JOBS) \
	  --output-on-failure --output-junit $(abspath $(BUILD))/test-results.xml; status=$$?; \
	  python3 tests/support/skip_reasons.py $(BUILD)/test-results.xml; exit $$status
	$(MAKE) --no-print-directory test-asan

# The layers without Qt (engine, lzip tool) again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the window's roads where the toolkit deletes what our code holds, on the offscreen platform and,
# as in the first half, on a private session bus.
test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  dbus-run-session --config-file=tests/support/session-bus.conf -- \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --no-tests=ignore \
	  --output-junit $(abspath $(ASAN_BUILD))/test-results.xml; status=$$?; \
	  python3 tests/support/skip_reasons.py $(ASAN_BUILD)/test-results.xml; exit $$status

# The engine's list and extract commands, the lzip tool and the entry-name decoder under libFuzzer,
# each for FUZZ_SECONDS from the seed corpus and what earlier runs kept (build-fuzz/fuzz/corpus).
fuzz: build-fuzz
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

install: build-release
	cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)" --strip

uninstall:
	scripts/uninstall "$(PREFIX)/share/brambole/install_manifest.txt"

bench: build
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD)
