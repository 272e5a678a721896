skyecholog_bench(window_chart sky_ui)
