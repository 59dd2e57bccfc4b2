# The two everyday commands: `make run` and `make test`. Both install what is
# missing, build, then run the program or the tests.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The till needs only the program; the tests and tools are built by `make test`.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quorbelpos
	./$(BUILD_DIR)/quorbelpos

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOS_BUILD_TESTS=ON
	cmake --build $(BENCH_DIR) -j $(JOBS) --target quorbelpos_bench fake-backoffice
	./$(BENCH_DIR)/bench/quorbelpos_bench

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
