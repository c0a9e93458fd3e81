# The two commands: `make demo` runs the plug-in inside xphost, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
WORLD = $(BUILD)/demo-world
OUT = $(BUILD)/demo-out

.PHONY: demo test setup configure build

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
