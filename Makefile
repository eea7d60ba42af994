# Kelvarine: `make run` sets up, builds and starts the game; `make test` sets up, builds and runs every test headless.
JOBS ?= $(shell nproc)
# Paths relative to the checkout, so a fresh clone in another folder still finds its compiled objects in ccache.
export CCACHE_BASEDIR := $(CURDIR)
# ...and without the build folder in the hash, so a clone elsewhere (CI, a worktree) hits the cache.
export CCACHE_NOHASHDIR := 1
RUN_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
# `make fuzz FUZZ_SECONDS=60` also runs every fuzz program that long, on a copy of its corpus,
# FUZZ_JOBS of them at a time (tools/run-fuzz.sh; its logs say each one's executions).
FUZZ_SECONDS ?= 0
FUZZ_JOBS ?= 1

.PHONY: run test bench fuzz deps build-run build-test clean

deps:
	@bash tools/install-deps.sh

build-run: deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELV_TESTS=OFF -DKELV_BENCH=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target kelvarine pack

run: build-run
	./$(RUN_DIR)/kelvarine $(ARGS)

# The test tree is optimised lightly: the sanitizers still see every access, asserts stay on, and
# the long playthroughs run several times faster than unoptimised. Its debug information is line
# tables, all a sanitizer report or a failed test's stack needs; they compile and link in a good
# deal less time than full information (`make build-test TEST_DEBUG=-g` for a debugger session).
TEST_OPT ?= -O1
TEST_DEBUG ?= -g1

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$(TEST_DEBUG) $(TEST_OPT)" \
	  -DCMAKE_C_FLAGS_DEBUG="$(TEST_DEBUG) $(TEST_OPT)" -DKELV_SANITIZE=ON -DKELV_WERROR=ON -DKELV_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	@xdg=$$(mktemp -d) && trap 'rm -rf "$$xdg"' EXIT && \
	cd $(TEST_DIR) && XDG_DATA_HOME=$$xdg SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
	LP_NUM_THREADS=0 ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DKELV_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The readers' libFuzzer programs (tests/fuzz), built with clang; `make test` replays their corpora.
fuzz: deps
	@bash tools/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELV_FUZZ=ON -DKELV_TESTS=OFF -DKELV_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@if [ "$(FUZZ_SECONDS)" -gt 0 ]; then bash tools/run-fuzz.sh $(FUZZ_SECONDS) $(FUZZ_JOBS); fi

clean:
	rm -rf build
