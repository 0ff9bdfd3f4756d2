coroutine.yield(1, 2)
Record("resumed after a stray yield")
