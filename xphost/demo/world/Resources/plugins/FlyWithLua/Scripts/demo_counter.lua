-- Counts frames into a dataref and resets it from a command.
dataref("demo_counter", "sim/cockpit2/demo/lua_counter", "writable")
dataref("demo_battery", "sim/cockpit2/electrical/avionics_on", "writable")
dataref("demo_gs", "sim/flightmodel/position/groundspeed")

function demo_count()
    demo_counter = demo_counter + 1
end

create_command("sim/cockpit2/demo/lua_reset", "Resets the demo counter", "demo_counter = 0", "", "")
do_every_frame("demo_count()")
