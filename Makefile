# Thin driver around CMake. `make play` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build-asan

.PHONY: deps build asan play test test-fast bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DPLINKORA_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

play: build
	@./$(BUILD)/plinkora $(ARGS)

# Every test, in the normal build and again under AddressSanitizer and UBSan.
test: build asan
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -LE no-sanitize

test-fast: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN)
