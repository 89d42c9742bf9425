#TITLE:Foo;
// c
#BPMS:0=120,4=60;
#NOTES:a:b:c;
#ESC:a\:b\;c;
#OPEN:1
#NEXT:2;