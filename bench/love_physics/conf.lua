-- The physics comparison needs no window: only the timer, the maths and Box2D.
function love.conf(t)
    t.identity = "love_compare_physics"
    t.window = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.graphics = false
    t.modules.window = false
    t.modules.image = false
    t.modules.font = false
    t.modules.keyboard = false
    t.modules.mouse = false
    t.modules.touch = false
    t.modules.video = false
    t.modules.physics = true
end
