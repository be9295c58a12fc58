-- Ardour's headless session tool: puts Vorla.lv2 on a track by its URI, moves two parameters
-- the way automation does, saves the session, opens it again and reads them back.
AudioEngine:set_backend("None (Dummy)", "", "")

local dir = os.getenv("VORLA_SESSION_DIR")
local s = create_session(dir, "vorla", 48000)
assert(s, "could not create a session in " .. dir)

local track = s:new_audio_track(1, 2, nil, 1, "Vox", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(s, "urn:drex:vorla", ARDOUR.PluginType.LV2, "")
assert(not proc:isnil(), "Ardour cannot load urn:drex:vorla")
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "Ardour cannot add Vorla to a track")

local plugin = proc:to_insert():plugin(0)
print("plugin", plugin:name(), plugin:maker())

local ids = { "Band_Low", "Freq_Low", "Q_Low", "Gain_Low", "Band_LoMid", "Freq_LoMid", "Q_LoMid", "Gain_LoMid",
              "Band_HiMid", "Freq_HiMid", "Q_HiMid", "Gain_HiMid", "Band_High", "Freq_High", "Q_High", "Gain_High",
              "LoShelf", "HiShelf", "Band_HP", "Freq_HP", "Order_HP", "Band_LP", "Freq_LP", "Order_LP",
              "Place_Low", "Place_LoMid", "Place_HiMid", "Place_High", "Place_HP", "Place_LP" }
local port = {}
local count = 0
for i = 0, plugin:parameter_count() - 1 do
  if plugin:parameter_is_input(i) and plugin:parameter_is_control(i) then
    local name = plugin:parameter_label(i)
    if name ~= "Free Wheeling" and name ~= "Enabled" then
      count = count + 1
      assert(name == ids[count], "control " .. count .. " is " .. name .. ", not " .. tostring(ids[count]))
      port[name] = i
    end
  end
end
assert(count == 30, "Ardour shows " .. count .. " controls, not 30")

local function control(p, name)
  return p:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, port[name]), false)
end

control(proc, "Freq_HiMid"):set_value(2500, PBD.GroupControlDisposition.NoGroup)
control(proc, "Order_HP"):set_value(3, PBD.GroupControlDisposition.NoGroup)
control(proc, "Band_Low"):set_value(1, PBD.GroupControlDisposition.NoGroup)
control(proc, "Place_HP"):set_value(2, PBD.GroupControlDisposition.NoGroup)
s:save_state("", false, false, false, false, false)
close_session()

s = load_session(dir, "vorla")
assert(s, "could not open the saved session")
local again = s:route_by_name("Vox"):nth_plugin(0)
assert(not again:isnil(), "the reopened session has no Vorla")
for name, value in pairs({ Freq_HiMid = 2500, Order_HP = 3, Band_Low = 1, Gain_Low = 0, Freq_LP = 20000, Place_HP = 2,
                           Place_LP = 0 }) do
  local got = control(again, name):get_value()
  assert(math.abs(got - value) < 1e-3, name .. " reopened as " .. got .. ", not " .. value)
end
close_session()
print("VORLA-LV2-SESSION-OK")
