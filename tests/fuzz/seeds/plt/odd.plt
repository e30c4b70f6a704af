OziExplorer Track Point File Version 1.0
WGS 84


,,,,,,,,,,
99999999999
1,2
400,1
