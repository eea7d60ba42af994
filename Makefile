# Kelvarine: `make run` sets up, builds and starts the game; `make test` sets up, builds and runs every test headless.
JOBS ?= $(shell nproc)
# Paths relative to the checkout, so a fresh clone in another folder still finds its compiled objects in ccache.
export CCACHE_BASEDIR := $(CURDIR)
RUN_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench

.PHONY: run test bench deps build-run build-test clean

deps:
	@bash tools/install-deps.sh

build-run: deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELV_TESTS=OFF -DKELV_BENCH=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target kelvarine pack

run: build-run
	./$(RUN_DIR)/kelvarine $(ARGS)

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DKELV_SANITIZE=ON -DKELV_WERROR=ON -DKELV_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	@xdg=$$(mktemp -d) && trap 'rm -rf "$$xdg"' EXIT && \
	cd $(TEST_DIR) && XDG_DATA_HOME=$$xdg SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
	ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DKELV_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
