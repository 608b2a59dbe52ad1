-- Headless Ardour (ardour7-lua) building or reading the session of the Ardour test.
--   ardour7-lua ardour_session.lua build SESSION_DIR NAME FORMAT PLUGIN SETTINGS
--   ardour7-lua ardour_session.lua read  SESSION_DIR NAME FORMAT PRESET LANE
-- build: a stereo track with strict I/O records two seconds of the Dummy backend's sine sweep
-- (the take lands in the session's interchange folder) with the plug-in inserted, sets the
-- parameters and saves. The take's region plays without Ardour's default fades, so that the
-- session plays the take exactly as recorded, as the renderer does. SETTINGS is "Name=value,..." with
-- each value in the parameter's own units. read: opens the saved session in this process, gives
-- the parameter of LANE ("Name=first,second") an automation lane in Play that holds the first
-- value over the take's first half and steps to the second for the rest, and saves that as the
-- snapshot "automated" (the session itself keeps no lane); then, with the lane off again, sets
-- the Input Trim to 3 dB and chooses the factory preset labelled PRESET from Ardour's preset
-- list, without saving.
-- Both print one "param NAME=VALUE" line per parameter of the plug-in, in its own units, as the
-- host's control shows it, and "latency N" with the plug-in's reported latency; read prints the
-- controls after the preset as "preset NAME=VALUE", and "step SECONDS" with where the lane's
-- step is, from the take's start.
local mode, dir, name, format = arg[1], arg[2], arg[3], arg[4]
local plugin_name, settings, preset_label, lane = arg[5], arg[6], arg[5], arg[6]

-- The parameters' ranges in their own units: Ardour shows an LV2 port in these, a VST3
-- parameter normalised to 0..1.
local ranges = {
	["Preamp Gain"] = { 0, 11 }, ["Bass"] = { 0, 10 }, ["Middle"] = { 0, 10 }, ["Treble"] = { 0, 10 },
	["Presence"] = { 0, 10 }, ["Master Volume"] = { 0, 11 }, ["Variac Voltage"] = { 0, 4 },
	["Bias Adjust (RV1)"] = { 0, 100 }, ["Gain Boost Mod"] = { 0, 2 }, ["Plexi Mid Mod"] = { 0, 1 },
	["Input Warmth Mod"] = { 0, 3 }, ["Beef Mod"] = { 0, 1 }, ["Tight Bass Mod"] = { 0, 1 },
	["Autogain"] = { 0, 1 }, ["Oversampling"] = { 0, 3 }, ["Spectrum Analyzers"] = { 0, 1 },
	["Input Trim"] = { -12, 12 }, ["Output Trim"] = { -12, 12 }, ["Bypass"] = { 0, 1 },
	["Input Destination"] = { 0, 11 }, ["Gate Threshold"] = { -80, -20 }, ["Gate Release"] = { 10, 500 },
}

local function fail(message)
	print("ERROR " .. message)
	if Session then close_session() end
	os.exit(1)
end

-- Every input control of the plug-in that is one of its parameters: label -> control and the
-- host's range for it.
local function parameter_controls(insert)
	local plugin = insert:plugin(0)
	local controls = {}
	for port = 0, plugin:parameter_count() - 1 do
		if plugin:parameter_is_control(port) and plugin:parameter_is_input(port) then
			local label = plugin:parameter_label(port)
			if ranges[label] then
				local _, refs = plugin:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
				local control = insert:to_automatable():automation_control(
					Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, port), false)
				controls[label] = { control = control, lower = refs[2].lower, upper = refs[2].upper }
			end
		end
	end
	return controls
end

local function to_host(entry, label, value)
	local min, max = ranges[label][1], ranges[label][2]
	return entry.lower + (value - min) / (max - min) * (entry.upper - entry.lower)
end

local function from_host(entry, label, value)
	local min, max = ranges[label][1], ranges[label][2]
	return min + (value - entry.lower) / (entry.upper - entry.lower) * (max - min)
end

local function the_insert(route)
	local insert = route:nth_plugin(0)
	if insert:isnil() then fail("no plug-in on the track") end
	return insert:to_insert()
end

local function print_controls(insert, prefix)
	local count = 0
	for label, entry in pairs(parameter_controls(insert)) do
		print(string.format("%s %s=%.6f", prefix, label, from_host(entry, label, entry.control:get_value())))
		count = count + 1
	end
	return count
end

local function print_parameters(insert)
	print("parameters " .. print_controls(insert, "param"))
	print("latency " .. insert:signal_latency())
end

-- As a user would: a control moved, then a preset chosen from the host's list.
local function choose_preset(insert, label)
	local trim = parameter_controls(insert)["Input Trim"]
	trim.control:set_value(to_host(trim, "Input Trim", 3), PBD.GroupControlDisposition.NoGroup)
	local plugin = insert:plugin(0)
	local preset = plugin:preset_by_label(label)
	if not preset then fail("Ardour lists no preset " .. label) end
	if not plugin:load_preset(preset) then fail("Ardour cannot load the preset " .. label) end
	ARDOUR.LuaAPI.usleep(300000)
	print_controls(insert, "preset")
end

-- The lane a user would draw: a constant first value up to the middle of the take, then at
-- once the second value to the end. The points lie where the take does, in the session's time,
-- so that the step is at a known place in the export. Ardour keeps a plug-in's lane in musical
-- time, where a tick is about 12 samples at its default tempo and two points within one tick are
-- one, so the first value holds until 10 ms before the step.
local function automate(track, insert, wanted)
	local label, first, second = string.match(wanted or "", "^(.-)=(.-),(.*)$")
	local entry = label and parameter_controls(insert)[label]
	if not entry then fail("no control for the lane " .. tostring(wanted)) end
	local start, length
	for region in track:to_track():playlist():region_list():iter() do
		start, length = region:position():samples(), region:length():samples()
	end
	if not start then fail("the take is gone") end
	local rate = Session:nominal_sample_rate()
	local step = start + length // 2
	local list = entry.control:alist()
	local points = { { start, first }, { step - rate // 100, first }, { step, second }, { start + length, second } }
	for _, point in ipairs(points) do
		list:add(Temporal.timepos_t(point[1]), to_host(entry, label, tonumber(point[2])), false, false)
	end
	entry.control:set_automation_state(ARDOUR.AutoState.Play)
	print(string.format("step %.6f", (step - start) / rate))
	Session:save_state("automated", false, false, false, false, false)
	-- A control in Play reads its lane, not the plug-in: the preset that follows is read back.
	entry.control:set_automation_state(ARDOUR.AutoState.Off)
end

if mode == "build" then
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	if backend:isnil() or backend:set_device_name("Sine Sweep") ~= 0 then fail("no Dummy backend") end
	if not create_session(dir, name, 48000) then fail("cannot create the session") end

	local track = Session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true):front()
	track:set_strict_io(true)
	local plugin_type = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
	local processor = ARDOUR.LuaAPI.new_plugin(Session, plugin_name, plugin_type, "")
	if processor:isnil() then fail("Ardour does not find the " .. format .. " plug-in " .. plugin_name) end
	track:add_processor_by_index(processor, 0, nil, true)
	local insert = processor:to_insert()

	local controls = parameter_controls(insert)
	for setting in string.gmatch(settings, "[^,]+") do
		local label, value = string.match(setting, "^(.-)=(.*)$")
		local entry = controls[label]
		if not entry then fail("no control for " .. label) end
		entry.control:set_value(to_host(entry, label, tonumber(value)), PBD.GroupControlDisposition.NoGroup)
	end

	track:input():disconnect_all(nil)
	track:input():audio(0):connect("system:capture_1")
	track:input():audio(1):connect("system:capture_2")
	track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record(false)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep(2500000)
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep(500000)
	Session:disable_record(false, false)
	track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)

	for region in track:playlist():region_list():iter() do
		local audio = region:to_audioregion()
		audio:set_fade_in_active(false)
		audio:set_fade_out_active(false)
		print("recorded " .. region:length():samples())
	end
	print_parameters(insert)
	Session:save_state("", false, false, false, false, false)
	close_session()
elseif mode == "read" then
	if not load_session(dir, name) then fail("cannot open the session") end
	local track = Session:route_by_name("Guitar")
	if track:isnil() then fail("the track is gone") end
	-- A few cycles, so that whatever the plug-in reports after its restore has arrived.
	ARDOUR.LuaAPI.usleep(300000)
	local insert = the_insert(track)
	print_parameters(insert)
	automate(track, insert, lane)
	choose_preset(insert, preset_label)
	close_session()
else
	fail("unknown mode " .. tostring(mode))
end
