-- A burst's sparks live at most 0.8 seconds and fade over 0.4 more; then the object goes.
wait(1.3)
GameObject:Destroy()
