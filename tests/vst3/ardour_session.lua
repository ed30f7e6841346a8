-- Renders a stereo file through Ardour headless (ardour7-lua, dummy audio
-- backend) and exports the mix as a 32-bit float WAV.
-- Arguments: SESSION_DIR EXPORT_DIR FRAMES RATE [PLUGIN A B C D]
-- The file comes in through the Lua DSP player "Korvane Test File Player"
-- (written beside this session's config by the test), since a headless
-- session cannot import. PLUGIN is a VST3 plug-in's name; A..D its first
-- four parameters' values. Prints "exported" when the export ran.
local sessionDir, exportDir = arg[1], arg[2]
local frames, rate = tonumber(arg[3]), tonumber(arg[4])
local pluginName = arg[5]
START = 48000

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
-- No export pre-roll: the plug-in processes the exported range from its
-- first sample, as a fresh korvane-render does.
ARDOUR.config():set_export_preroll(0)
local session = create_session(sessionDir, "render", rate)
assert(session, "cannot create the session")

local tracks = Session:new_audio_track(2, 2, nil, 1, "render", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front()
local player = ARDOUR.LuaAPI.new_luaproc(Session, "Korvane Test File Player")
assert(not player:isnil(), "no file player")
assert(track:add_processor_by_index(player, 0, nil, true) == 0, "cannot add the file player")

if pluginName then
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, pluginName, ARDOUR.PluginType.VST3, "")
  assert(not plugin:isnil(), "no VST3 plug-in named " .. pluginName)
  assert(track:add_processor_by_index(plugin, 1, nil, true) == 0, "cannot add " .. pluginName)
  for i = 1, 3 do
    local value = tonumber(arg[6 + i])
    assert(ARDOUR.LuaAPI.set_processor_param(plugin, i, value), "cannot set parameter " .. i)
  end
  -- The first parameter (Thresh) stays 1.0 until the exported range begins
  local al, cl, pd = ARDOUR.LuaAPI.plugin_automation(plugin, 0)
  assert(not al:isnil(), "no automation for parameter 0")
  cl:add(Temporal.timepos_t(0), 1.0, false, false)
  cl:add(Temporal.timepos_t(START - 1), 1.0, false, false)
  cl:add(Temporal.timepos_t(START), tonumber(arg[6]), false, false)
  plugin:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, 0), false):set_automation_state(ARDOUR.AutoState.Play)
end

local export = Session:simple_export()
export:set_name("render")
export:set_folder(exportDir)
export:set_range(START, START + frames)
assert(export:set_preset("6f1c2d0e-5b7a-4c1e-9a53-0d2b8e4f7a11"), "no export preset")
assert(export:check_outputs(), "nothing to export")
assert(export:run_export(), "export failed")
print("exported")
close_session()
