add_executable(make-hour-recording make_hour_recording.cpp)
target_link_libraries(make-hour-recording PRIVATE sky_common)
add_executable(make-month-stream make_month_stream.cpp)
