// A program of one library, linked whole: it links only if the library names every library its
// code calls.
int main() { return 0; }
