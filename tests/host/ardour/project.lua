-- Drives Ardour's headless Lua shell through a project with one Tolvar plug-in on a track, on the dummy backend.
--
--   ardour7-lua project.lua make   DIR URI CHANNELS PRESET SLOT STORED
--   ardour7-lua project.lua reopen DIR
--
-- "make" creates the project DIR/tolvar.ardour at 48 kHz: a track of CHANNELS inputs whose region is a test signal
-- bounced from Ardour's own noise generator, the plug-in URI after it with the LV2 preset labelled PRESET loaded,
-- and the plug-in's parameter number SLOT automated: flat at the knob's stored value STORED, a swell and back. It
-- bounces the plug-in's output as "render-a", saves the project and closes it. "reopen" loads the saved project and
-- bounces the same range as "render-b". A bounce prints one line per channel, "RENDER name path"; the caller
-- compares them. Any failure prints "FAIL what" and exits with 1.
--
-- The renders are bounces of the track, not exports of the master bus: Ardour 7's export corrupts its own heap on
-- some machines whatever plug-in the track holds, and kills the shell.

local mode, dir = arg[1], arg[2]
local rate = 48000
local length = 2 * rate -- frames rendered

local function fail (what)
	print ("FAIL " .. what)
	os.exit (1)
end

local function bounce (track, plugin, name)
	local region = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), plugin, true, name)
	if region:isnil () then fail ("the bounce " .. name .. " made no region") end
	-- A region answers for a channel past its last with one of its sources again.
	local seen = {}
	for n = 0, 7 do
		local path = region:source (n):to_filesource ():path ()
		if seen[path] then break end
		print ("RENDER " .. name .. " " .. path)
		seen[path] = true
	end
end

-- A loaded sound reaches the plug-in's audio within a few blocks of the running engine: the plug-in builds its new
-- chain on a thread of its own and fades it in. And while the transport stands the engine goes on running the
-- plug-in on silence, which takes the tails of the render before away. A render starts once both are over.
local function settle ()
	sleep (1)
end

AudioEngine:set_backend ("None (Dummy)", "", "")

-- Each mode's Lua references to the session's tracks and plug-ins are let go, and collected, before the session
-- closes: collected after it, a track would unregister its ports from an engine that is gone.
local function close_after (work)
	work ()
	collectgarbage ()
	collectgarbage ()
	close_session ()
end

if mode == "make" then
	close_after (function ()
		local uri, channels, preset, slot = arg[3], tonumber (arg[4]), arg[5], tonumber (arg[6])
		if not create_session (dir, "tolvar", rate) then fail ("no project at " .. dir) end
		local track = Session:new_audio_track (channels, 2, nil, 1, "guitar", ARDOUR.PresentationInfo.max_order,
		                                       ARDOUR.TrackMode.Normal, true, false):front ()

		-- The test signal: a region bounced from Ardour's noise generator (white, at -18 dBFS, of its own on each
		-- channel), which then leaves the track. The region holds it from then on, the same for both renders.
		local tone = ARDOUR.LuaAPI.new_luaproc (Session, "ACE Noise")
		if tone:isnil () or not track:add_processor_by_index (tone, 0, nil, true) then fail ("no noise generator") end
		ARDOUR.LuaAPI.set_processor_param (tone, 0, -18)
		ARDOUR.LuaAPI.set_processor_param (tone, 1, ARDOUR.DSP.NoiseType.UniformWhiteNoise)
		local signal = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), tone, true, "signal")
		if signal:isnil () then fail ("no test signal") end
		track:remove_processor (tone, nil, true)
		track:playlist ():add_region (signal, Temporal.timepos_t (0), 1, false, 0, 0, false)

		local plugin = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
		if plugin:isnil () then fail ("Ardour does not find " .. uri) end
		if not track:add_processor_by_index (plugin, 0, nil, true) then fail ("the track refuses " .. uri) end
		local lv2 = plugin:to_insert ():plugin (0)
		local record = lv2:preset_by_label (preset)
		if record == nil or not lv2:load_preset (record) then fail ("no preset " .. preset) end
		settle ()

		-- The lane starts and ends at the knob's stored value: a port acts only when it changes, so the value the ports
		-- hold at a load is never heard, and the project saves the knob as it was.
		local list, curve, descriptor = ARDOUR.LuaAPI.plugin_automation (plugin, slot)
		if list:isnil () then fail ("parameter " .. slot .. " cannot be automated") end
		local stored = tonumber (arg[7])
		for _, point in ipairs ({ { 0, stored }, { 0.5, stored }, { 1.0, 0.95 }, { 1.5, stored }, { 2.0, stored } }) do
			curve:add (Temporal.timepos_t (math.floor (point[1] * rate)), point[2], false, true)
		end
		local port = lv2:nth_parameter (slot, true)
		local control = plugin:to_automatable ():automation_control (
			Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), false)
		if control:isnil () then fail ("no control for parameter " .. slot) end
		control:set_automation_state (ARDOUR.AutoState.Play)

		bounce (track, plugin, "render-a")
		if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("the project was not saved") end
	end)
elseif mode == "reopen" then
	close_after (function ()
		if not load_session (dir, "tolvar") then fail ("the project at " .. dir .. " does not open") end
		settle ()
		local track = Session:route_by_name ("guitar"):to_track ()
		if track:isnil () then fail ("the track is gone") end
		local plugin = track:nth_plugin (0)
		if plugin:isnil () then fail ("the plug-in is gone") end
		bounce (track, plugin, "render-b")
	end)
else
	fail ("usage: project.lua make DIR URI CHANNELS PRESET SLOT STORED | reopen DIR")
end
print ("DONE")
