# The two commands: `make demo` runs the plug-in inside xphost, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
WORLD = $(BUILD)/demo-world
OUT = $(BUILD)/demo-out

.PHONY: demo test sanitize tsan fuzz setup configure build

setup:
	@./scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

demo: build
	rm -rf $(WORLD) $(OUT)
	$(BUILD)/bin/xphost --make-world $(WORLD)
	cp -r $(BUILD)/Tarnwick $(WORLD)/Resources/plugins/
	$(BUILD)/bin/xphost --world $(WORLD) --script xphost/demo/demo.script --out $(OUT)/xp12
	$(BUILD)/bin/xphost --world $(WORLD) --script xphost/demo/demo.script --out $(OUT)/xp11 \
		--xp-version 11550
	@echo "Host log: $(WORLD)/Log.txt"
	@echo "Screenshots: $(OUT)/xp12 and $(OUT)/xp11 (the same run in the X-Plane 11 look)"

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer (CI runs it too).
# The host processes of the end-to-end tests unload plug-ins whose static C++ runtime keeps a
# buffer for life, which the leak checker would report, so they run without it.
sanitize: setup
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DTWK_SANITIZE=ON
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j$(JOBS) --timeout 900 -LE e2e
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0 \
		ctest --output-on-failure -j$(JOBS) --timeout 900 -L e2e

# The threaded tests (scanner and channel, file watcher, the plug-in in the host with reloads)
# under ThreadSanitizer; only their targets are built (CI runs it too). The host's uninstrumented
# OpenGL is suppressed in tests/tsan.supp.
TSAN_TESTS = scan_tests file_watcher_test host_tests
tsan: setup
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWK_TSAN=ON
	cmake --build $(BUILD)-tsan -j$(JOBS) --target $(TSAN_TESTS)
	cd $(BUILD)-tsan && for t in $(TSAN_TESTS); do \
		TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" bin/$$t || exit 1; \
	done

# The libFuzzer targets on the code that reads outside input (clang only), built alone and run
# together for FUZZ_TIME seconds from their seeds in tests/fuzz/corpus (CI runs it too).
FUZZ_TIME ?= 30
fuzz: setup
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWK_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)-fuzz -j$(JOBS) --target fuzz_targets
	./tests/fuzz/run.sh $(BUILD)-fuzz $(FUZZ_TIME)
