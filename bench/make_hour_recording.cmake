add_executable(make-hour-recording make_hour_recording.cpp)
add_executable(make-month-stream make_month_stream.cpp)
