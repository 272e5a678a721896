# Many clients against the recorder's web server (bench/web-load.sh runs it with a recording).
add_executable(bench_web_load web_load.cpp)
target_link_libraries(bench_web_load PRIVATE Threads::Threads)
