if(TARGET sky_ui)
  skyecholog_bench(window_grid sky_ui)
endif()
