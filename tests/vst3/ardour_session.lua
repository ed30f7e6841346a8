-- Renders a stereo file through Ardour headless (ardour7-lua with the dummy
-- audio backend) and exports the mix as a 32-bit float WAV.
-- Arguments: SESSION_DIR EXPORT_DIR START FRAMES RATE [PLUGIN A B C D]
-- The file comes in through the Lua DSP "Korvane Test File Player", which
-- the test writes into Ardour's script folder (a headless session cannot
-- import) set to start the file one period after START. PLUGIN is a VST3
-- plug-in's name, A..D its first four parameters' values. Exports timeline
-- samples START .. START + FRAMES and prints "exported".
--
-- What the plug-in sees: cycles of the player's idle value while the
-- transport stands at 0, with the first parameter held at 1.0 by
-- automation (so Korvane bypasses and its gain computer stays as created);
-- from START on the values set: one period of idle input while the
-- transport stands at START (the export's pre-roll, cut to its minimum),
-- one more as the first exported period, then the file. Ardour now and then
-- changes its output slightly in the first period after the transport starts,
-- so the test leaves that period out.
local sessionDir, exportDir = arg[1], arg[2]
local start, frames, rate = tonumber(arg[3]), tonumber(arg[4]), tonumber(arg[5])
local pluginName = arg[6]

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
ARDOUR.config():set_export_preroll(0)
assert(create_session(sessionDir, "render", rate), "cannot create the session")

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
    assert(ARDOUR.LuaAPI.set_processor_param(plugin, i, tonumber(arg[7 + i])), "cannot set parameter " .. i)
  end
  local list, curve = ARDOUR.LuaAPI.plugin_automation(plugin, 0)
  assert(not list:isnil(), "no automation for the first parameter")
  curve:add(Temporal.timepos_t(0), 1.0, false, false)
  curve:add(Temporal.timepos_t(start - 1), 1.0, false, false)
  curve:add(Temporal.timepos_t(start), tonumber(arg[7]), false, false)
  plugin:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, 0), false)
    :set_automation_state(ARDOUR.AutoState.Play)
end

local export = Session:simple_export()
export:set_name("render")
export:set_folder(exportDir)
export:set_range(start, start + frames)
assert(export:set_preset("6f1c2d0e-5b7a-4c1e-9a53-0d2b8e4f7a11"), "no export preset")
assert(export:check_outputs(), "nothing to export")
assert(export:run_export(), "export failed")
print("exported")
close_session()
