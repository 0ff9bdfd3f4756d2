-- The comparison scene's window: the size of ours, no vsync, no multisampling.
function love.conf(t)
    t.window.title = "love_compare"
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
    t.window.msaa = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
