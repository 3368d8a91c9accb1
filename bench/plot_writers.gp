# The picture of bench/writers.sh: seconds over the dense corpus
# against page writer threads, the program beside the page floor, natively
# and under Wine, each on a scale of its own.
#
#   gnuplot -c bench/plot_writers.gp <table> <svg> <title>
#
# The table: one line per thread count, "writers native floor wine floor".
set terminal svg size 860,380 font "sans,13" background rgb "white"
set output ARG2
set multiplot layout 1,2 title ARG3
set xlabel "page writer threads"
set ylabel "seconds"
set xtics (1, 2, 3, 4, 6, 8)
set xrange [0.5:8.5]
set yrange [0:*]
set grid ytics lc rgb "#dddddd"
set key bottom left
set style line 1 lc rgb "#1f5fa8" lw 2 pt 7 ps 0.8
set style line 2 lc rgb "#c0392b" lw 2 dt 2 pt 5 ps 0.8

set title "natively"
plot ARG1 using 1:2 with linespoints ls 1 title "the program", \
     ARG1 using 1:3 with linespoints ls 2 title "page floor"
set title "under Wine"
plot ARG1 using 1:4 with linespoints ls 1 title "the program", \
     ARG1 using 1:5 with linespoints ls 2 title "page floor"
unset multiplot
