/* A program that carries nothing but its version block, for the version reader tests. */
int main(void) { return 0; }
