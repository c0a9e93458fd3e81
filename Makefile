# The two commands: `make demo` runs the plug-in inside xphost, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
WORLD = $(BUILD)/demo-world
OUT = $(BUILD)/demo-out

.PHONY: demo test tidy sanitize tsan fuzz package windows arm64-check setup configure build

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
	# The same run again: without the first run's settings, so that no window it saved comes back
	# and its clicks land where they did.
	rm -f $(WORLD)/Output/preferences/tarnwick.json
	$(BUILD)/bin/xphost --world $(WORLD) --script xphost/demo/demo.script --out $(OUT)/xp11 \
		--xp-version 11550
	@echo "Host log: $(WORLD)/Log.txt"
	@echo "Screenshots: $(OUT)/xp12 and $(OUT)/xp11 (the same run in the X-Plane 11 look)"

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

# The checks of .clang-tidy over our own sources, with the test build's flags (CI runs it).
tidy: build
	run-clang-tidy-14 -p $(BUILD) -j$(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option \
		'$(CURDIR)/(kolv|twkcommon|twkplugin|twkscan|twkweb|twkapi)/src/.*\.cpp$$' > $(BUILD)/tidy.log 2>&1 \
		|| { grep -A3 -E '(warning|error):' $(BUILD)/tidy.log; exit 1; }

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer (CI runs it too),
# without the benchmarks, which nothing runs there.
# The host processes of the end-to-end tests unload plug-ins whose static C++ runtime keeps a
# buffer for life, which the leak checker would report, so they run without it.
sanitize: setup
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DTWK_SANITIZE=ON -DTWK_BUILD_BENCH=OFF
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j$(JOBS) --timeout 900 -LE e2e
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0 \
		ctest --output-on-failure -j$(JOBS) --timeout 900 -L e2e

# The threaded tests (scanner and channel, file watcher, the plug-in in the host with reloads)
# under ThreadSanitizer; only their targets are built (CI runs it too). The host's uninstrumented
# OpenGL is suppressed in tests/tsan.supp.
TSAN_TESTS = scan_tests kolv_util_tests file_watcher_tests host_tests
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

# The release zip: a Release build linked against Debian 11's C library (the userland is made
# once and kept under the build folder), proven to load and start there, then stripped and zipped.
RELEASE = $(BUILD)-release
FLOOR = $(CURDIR)/$(BUILD)/floor-sysroot
package: setup windows
	./scripts/floor_sysroot.sh $(FLOOR)
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTWK_BUILD_TESTS=OFF \
		-DTWK_GLIBC_FLOOR_SYSROOT=$(FLOOR)
	cmake --build $(RELEASE) -j$(JOBS) --target Tarnwick twk_floor_loader twk_unwind_probe
	./tests/floor/check_floor.sh $(FLOOR) $(RELEASE)/Tarnwick/lin_x64/Tarnwick.xpl \
		$(RELEASE)/bin/twk_floor_loader $(RELEASE)/twk_unwind_probe.so
	./scripts/package.sh $(RELEASE) $(WINDOWS)

# The Windows plug-in, cross-built with MinGW-w64 (PCRE2 from Debian's source package, built
# once), checked for its exports and DLLs and run under Wine with the tests of kolv's Windows
# services; then the Windows xphost (its XPLM_64.dll and xphost.exe) runs it from scripts and
# from the web tests' clients, and the end-to-end tests of the Linux build drive it, drawing
# under Xvfb, their screenshots compared with the Linux host's.
WINDOWS = $(BUILD)-windows
windows: configure
	./scripts/setup.sh windows
	./scripts/pcre2_windows.sh $(CURDIR)/$(WINDOWS)/pcre2 $(CURDIR)/cmake/mingw-w64-x86_64.cmake
	PKG_CONFIG_LIBDIR=$(CURDIR)/$(WINDOWS)/pcre2/install/lib/pkgconfig cmake -S . -B $(WINDOWS) \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
		-DTWK_BUILD_TESTS=OFF "-DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32;$(CURDIR)/$(WINDOWS)/pcre2/install"
	cmake --build $(WINDOWS) -j$(JOBS) --target Tarnwick XPLM_64 twk_win_loader \
		twk_windows_os_tests xphost_windows xphost_exe
	./tests/windows/check_windows.sh $(WINDOWS)
	./tests/windows/check_windows_host.sh $(WINDOWS) $(CURDIR)/../shared/data/xp12
	# The web API and security tests, their clients here, against the Windows plug-in in the
	# Windows xphost under Wine.
	cd tests/web && TWK_WINDOWS_BUILD=$(CURDIR)/$(WINDOWS) \
		TWK_XP12_LISTS=$(CURDIR)/../shared/data/xp12 PYTHONDONTWRITEBYTECODE=1 \
		/usr/bin/python3 -m unittest web_api_test web_security_test
	cmake --build $(BUILD) -j$(JOBS) --target e2e_tests twk_compare_screenshots
	./tests/windows/check_windows_e2e.sh $(BUILD) $(WINDOWS)

# The NEON name extractor cross-built for arm64 and run under qemu-user against the byte loop;
# a skipped kernel test would mean the NEON path never ran, so it fails the check.
ARM64 = $(BUILD)-arm64
arm64-check:
	./scripts/setup.sh arm64
	cmake -S tests/arm64 -B $(ARM64) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake \
		-DCMAKE_BUILD_TYPE=Release
	cmake --build $(ARM64) -j$(JOBS)
	qemu-aarch64-static $(ARM64)/bin/twk_arm64_scan_tests --gtest_brief=1 > $(ARM64)/tests.log 2>&1 || \
		{ cat $(ARM64)/tests.log; exit 1; }
	@! grep -q SKIPPED $(ARM64)/tests.log || { cat $(ARM64)/tests.log; echo "a kernel test was skipped"; exit 1; }
	@tail -1 $(ARM64)/tests.log
