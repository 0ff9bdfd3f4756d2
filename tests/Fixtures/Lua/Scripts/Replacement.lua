Record(string.format("%d replacement runs", Frame))
wait()
Record(string.format("%d replacement resumed", Frame))
