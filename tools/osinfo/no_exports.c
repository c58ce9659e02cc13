/* A library named like OSInfo that lacks its exports. */
int osinfo_placeholder(void) { return 0; }
