add_executable(make-hour-recording make_hour_recording.cpp)
