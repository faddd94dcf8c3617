// The game's executable: the desktop window or, with --headless, the same game without one.
int main() { return 0; }
