-- Records every contact of this object's collider: the frame, both objects, the point and whether the
-- handler runs as a coroutine.
function OnTouch(me, other, x, y)
    Record(string.format("%d %s>%s %.3f %.3f %s", Frame, me.Name, other.Name, x, y,
        tostring(coroutine.isyieldable())))
end

GameObject.Collider:ConnectCollision(OnTouch)
