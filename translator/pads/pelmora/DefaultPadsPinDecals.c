*PADS-LIBRARY-SCH-DECALS-V4*

PIN 0 0 0 0 0 0 0 1 0 0 0 Regular Arial
Regular Arial
OPEN 2 1 0 1
0 0
100 0

PINSHORT 0 0 0 0 0 0 0 1 0 0 0 Regular Arial
Regular Arial
OPEN 2 1 0 1
0 0
100 0

PINVRTS 0 0 0 0 0 0 0 1 0 0 0 Regular Arial
Regular Arial
OPEN 2 1 0 1
0 0
0 -100

*END*
