# Thin driver around CMake. `make play` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build-asan
SOAK := build-soak
PACKAGE := build-package
FUZZ := build-fuzz
FUZZ_SECONDS ?= 60
# Processes a fuzz target runs in at once under `make fuzz`.
FUZZ_WORKERS ?= 1
# Inputs after which a target stops (empty: FUZZ_SECONDS alone bounds it).
FUZZ_RUNS ?=
PREFIX ?= /usr/local
# Ninja says one line on a build with nothing to do; an existing build folder keeps its generator.
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
configure = test -f $(1)/CMakeCache.txt || cmake -S . -B $(1) $(GENERATOR) $(2) >/dev/null

.PHONY: deps build asan fuzz-build play test test-fast bench soak fuzz install package screenshots clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@cmake --build $(BUILD) -j $(JOBS)

asan: deps
	@$(call configure,$(ASAN),-DCMAKE_BUILD_TYPE=Debug -DPLINKORA_SANITIZE=ON -DPLINKORA_BENCHMARKS=OFF)
	@cmake --build $(ASAN) -j $(JOBS)

fuzz-build: deps
	@$(call configure,$(FUZZ),-DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16 -DPLINKORA_FUZZ=ON)
	@cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets

play: build
	@./$(BUILD)/plinkora $(ARGS)

# Every test, in the normal build and again under AddressSanitizer and UBSan; the
# fuzz targets' quick form (seeds and a few seconds of mutations) is among them.
test: build asan
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@# Mesa's OpenGL, which the window's renderer choice tries first, leaks into a driver
	@# it unloads again, where no leak suppression can name it: the sanitizer build's
	@# windows take the software renderer straight away.
	@cd $(ASAN) && SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -LE no-sanitize

test-fast: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The long forms of the reliability checks: 1,000 kills around stage ends and at
# any frame, 100 pairs of games on one folder, and 200 autoplayed quick games under
# AddressSanitizer and UBSan with a flat peak, in an optimised sanitizer build of
# its own (the debug one takes hours). The stages in order are no soak: past about
# stage 120 the refill outpaces the autoplayer and one stage lasts hours of game time.
soak: build deps
	@$(call configure,$(SOAK),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLINKORA_SANITIZE=ON -DPLINKORA_TESTS=OFF -DPLINKORA_BENCHMARKS=OFF)
	@cmake --build $(SOAK) -j $(JOBS) --target plinkora
	@./$(BUILD)/kill_at_stage_end --kills 1000 --pairs 100
	@SOAK_TIMEOUT=14400 bash tests/soak/autoplay_soak.sh $(SOAK)/plinkora 200 quick

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

# Each fuzz target for FUZZ_SECONDS (default 60) or until it has run FUZZ_RUNS inputs,
# saying how many inputs ran.
fuzz: fuzz-build
	@FUZZ_WORKERS=$(FUZZ_WORKERS) FUZZ_RUNS=$(FUZZ_RUNS) bash fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

# `make install PREFIX=/usr` (default /usr/local); DESTDIR=... stages it elsewhere.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian packages, as Debian would build them: dpkg-buildpackage with debhelper in
# a copy of the tree under build-package/ (the source package and the .deb land
# there), then the .deb here, plinkora_<version>_<arch>.deb.
package: deps
	@mkdir -p $(PACKAGE) && bash packaging/build-deb.sh $(PACKAGE) $(JOBS) > $(PACKAGE)/build.log 2>&1 || \
		{ tail -n 40 $(PACKAGE)/build.log; exit 1; }
	@rm -f plinkora_*.deb
	@cp $(PACKAGE)/plinkora_*_$$(dpkg --print-architecture).deb .
	@ls plinkora_*.deb

# The pictures of the README and the store data, taken by the game itself headless.
screenshots: build
	@bash tools/screenshots.sh ./$(BUILD)/plinkora docs/screenshots

clean:
	rm -rf $(BUILD) $(ASAN) $(PACKAGE) $(FUZZ)
