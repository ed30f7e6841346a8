-- Runs an LV2 plug-in in Ardour headless (ardour7-lua, the dummy audio
-- backend with its sine input on every capture port) and prints the
-- plug-in's gain-change output as Ardour reads it: its fifth control, after
-- the four inputs (ARDOUR.LuaAPI.get_processor_param).
-- Arguments: SESSION_DIR URI CHANNELS
-- One line "PHASE VALUE" per reading, a few per phase, each phase given
-- time to settle first:
--   compressed  Thresh 0.3, the track monitoring its input (the sine);
--   silent      then the track monitoring its empty playlist, so the
--               plug-in runs on silence (the release);
--   bypassed    Thresh 1.0 (the default), the sine again.
-- Then "done".
local sessionDir, uri, channels = arg[1], arg[2], tonumber(arg[3])

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(AudioEngine:set_device_name("Sine Wave") == 0, "no sine input")
assert(create_session(sessionDir, "meter", 48000), "cannot create the session")

local tracks = Session:new_audio_track(channels, channels, nil, 1, "meter", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front()
local plugin = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "no LV2 plug-in " .. uri)
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot add " .. uri)

local function phase(name, thresh, monitoring)
  assert(ARDOUR.LuaAPI.set_processor_param(plugin, 0, thresh), "cannot set Thresh")
  track:monitoring_control():set_value(monitoring, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep(1000000)
  for _ = 1, 3 do
    local value, refs = ARDOUR.LuaAPI.get_processor_param(plugin, 4, false)
    assert(refs[3], "no fifth control")
    print(string.format("%s %.9g", name, value))
    ARDOUR.LuaAPI.usleep(100000)
  end
end

phase("compressed", 0.3, ARDOUR.MonitorChoice.MonitorInput)
phase("silent", 0.3, ARDOUR.MonitorChoice.MonitorDisk)
phase("bypassed", 1.0, ARDOUR.MonitorChoice.MonitorInput)
print("done")
close_session()
