/* The program's resources library "OrvanResources.so": the engine loads it from the program folder at
 * start-up and holds it for the run. It carries the version of the resources it was built with. */
__attribute__((visibility("default"))) const char OrvanResources_Version[] = "3.0";
