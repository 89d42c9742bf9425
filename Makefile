# Front door for users and CI. `make run` plays; `make test` checks everything.
JOBS ?= $(shell nproc)
BUILD_RUN  := build/release
BUILD_TEST := build/test
BUILD_FUZZ := build/fuzz
BUILD_TSAN := build/tsan
# Tests that also run under ThreadSanitizer: a test file names the tests in a
# line "// ThreadSanitizer: <pattern>" of its own.
TSAN_FILES := $(shell grep -rl --include='*_test.cpp' '^// ThreadSanitizer: ' tests)
TSAN_TESTS := $(basename $(notdir $(TSAN_FILES)))
TSAN_PATTERN := $(shell grep -h '^// ThreadSanitizer: ' $(TSAN_FILES) | sed 's|^// ThreadSanitizer: ||' | paste -sd '|')
FUZZ_SECONDS ?= 60

.PHONY: deps run shot build test test-tsan bench fuzz clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVALION_TESTS=OFF -DTREVALION_BENCH=OFF
	cmake --build $(BUILD_RUN) -j $(JOBS) --target trevalion coretool charttool displaytool

# Without a display the engine runs on a virtual X server, so `make run`
# works on a headless machine too (the window is not visible there). The
# server is out of the terminal's reach: Ctrl+C stops the engine, which saves
# as it ends.
run: build
	@if [ -n "$$DISPLAY" ]; then \
	  $(BUILD_RUN)/trevalion $(ARGS); \
	else \
	  echo "No display: running on a virtual X server (Xvfb); the window is not visible. Stop with Ctrl+C, or use make shot."; \
	  exec scripts/run-headless $(BUILD_RUN)/trevalion --AllowUnacceleratedRenderer=1 $(ARGS); \
	fi

# The first screen as a picture once it has settled: every frame advances
# the game by 1/60 s however fast the virtual display draws, so frame 120 is
# two seconds in, after the screen's fades; then quit.
shot: build
	@d=$$(mktemp -d) && printf '120 left shift down\n120 prtsc down\n121 prtsc up\n122 left shift up\n130 escape down\n' > $$d/script && \
	  TREVALION_HOME=$$d xvfb-run -a $(BUILD_RUN)/trevalion --AllowUnacceleratedRenderer=1 --ConstantUpdateDeltaSeconds=0.016667 \
	  --InputScript=$$d/script $(ARGS) && \
	  cp $$d/Screenshots/screen00000.png build/first-screen.png && rm -rf $$d && echo "Wrote build/first-screen.png"

test: deps
	scripts/check-layers
	scripts/check-seams
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREVALION_SANITIZE=ON -DTREVALION_SHARED_ENGINE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	scripts/run-tests $(BUILD_TEST) $(JOBS)
	$(MAKE) --no-print-directory test-tsan

test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREVALION_TSAN=ON -DTREVALION_BENCH=OFF -DTREVALION_SHARED_ENGINE=ON
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(TSAN_TESTS)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -R '^($(TSAN_PATTERN))'

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVALION_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do echo "== $$b"; \
	  case $$b in *bench_gl) LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" $$b ;; *) $$b ;; esac; done

fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTREVALION_FUZZ=ON -DTREVALION_SANITIZE=ON -DTREVALION_TESTS=OFF -DTREVALION_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@# New inputs and crash files go under build/, never into fuzz/corpus; an
	@# undefined-behaviour report ends the run like a crash does.
	@for f in $(BUILD_FUZZ)/fuzz/fuzz_*; do \
	  n=$$(basename $$f); mkdir -p build/fuzz-corpus/$$n build/fuzz-artifacts/$$n; \
	  echo "== $$n"; \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 $$f -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=build/fuzz-artifacts/$$n/ build/fuzz-corpus/$$n fuzz/corpus/$$n || exit 1; \
	done

clean:
	rm -rf build
