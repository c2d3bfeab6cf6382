// The program a library is linked into whole, to show that what it uses is all there.
int main() { return 0; }
