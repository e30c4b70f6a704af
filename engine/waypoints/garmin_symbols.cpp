// The rows of the Garmin symbol table, in their fixed order (the order decides which of two rows with one
// name or number answers). Names are kept exactly as the program has always spelled them, since files
// and settings hold them.
#include "waypoints/garmin_symbols.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/string_format.h"

namespace {

// Garmin number, program name, GPX name, OziExplorer number, small-set number, MLR code, Magellan code.
const TGarminIcon kFilas[] = {
    {0, "Marina", nullptr, 35, 6, -1, "w"},
    {1, "Bell", nullptr, 72, -1, -1, nullptr},
    {2, "Green Diamond", "Diamond, Green", 84, -1, -1, nullptr},
    {3, "Red Diamond", "Diamond, Red", 109, -1, -1, nullptr},
    {4, "diver down flag 1", nullptr, 79, -1, -1, nullptr},
    {5, "diver down flag 2", nullptr, 80, -1, -1, nullptr},
    {6, "Bank", nullptr, 2, -1, -1, "g"},
    {7, "Fishing Area", nullptr, 23, 4, -1, "s"},
    {8, "Gas Station", nullptr, 25, 2, -1, "o"},
    {9, "Horn", nullptr, 88, -1, -1, nullptr},
    {10, "Residence", nullptr, 46, 1, -1, "c"},
    {181, "Residence 2", nullptr, -1, -1, -1, nullptr},
    {11, "Restaurant", nullptr, 47, -1, -1, "ac"},
    {12, "Light", nullptr, 86, -1, -1, nullptr},
    {13, "Bar", nullptr, 3, -1, -1, nullptr},
    {14, "Skull and Crossbones", nullptr, 20, 9, -1, nullptr},
    {15, "Green Square", nullptr, 85, -1, -1, nullptr},
    {16, "Red Square", nullptr, 110, -1, -1, nullptr},
    {17, "White Bouy", "Buoy, White", 114, -1, -1, nullptr},
    {18, "Waypoint", nullptr, 70, 0, 53, "ai"},
    {19, "Ship Wreck", "ShipWreck", 54, 7, -1, "ao"},
    {20, "Transparent", nullptr, -1, -1, -1, nullptr},
    {21, "Man Overboard", nullptr, 34, -1, -1, nullptr},
    {22, "Navaid-Amber", "Navaid, Amber", 92, -1, -1, nullptr},
    {23, "Navaid-Black", "Navaid, Black", 93, -1, -1, nullptr},
    {24, "Navaid-Blue", "Navaid, Blue", 94, -1, -1, nullptr},
    {25, "Navaid-Green", "Navaid, Green", 95, -1, -1, nullptr},
    {26, "Navaid-Green-Red", "Navaid, Green/Red", 96, -1, -1, nullptr},
    {27, "Navaid-Green-White", "Navaid, Green/White", 97, -1, -1, nullptr},
    {28, "Navaid-Orange", "Navaid, Orange", 98, -1, -1, nullptr},
    {29, "Navaid-Red", "Navaid, Red", 99, -1, -1, nullptr},
    {30, "Navaid-Red-Green", "Navaid, Red/Green", 100, -1, -1, nullptr},
    {31, "Navaid-Red-White", "Navaid, Red/White", 101, -1, -1, nullptr},
    {32, "Navaid-Violet", "Navaid, Violet", 102, -1, -1, nullptr},
    {33, "Navaid-White", "Navaid, White", 103, -1, -1, nullptr},
    {34, "Navaid-Green-White", "Navaid, Green/White", 104, -1, -1, nullptr},
    {35, "Navaid-Red-White", "Navaid, Red/White", 105, -1, -1, nullptr},
    {36, "White Dot", "Dot, White", 115, -1, -1, nullptr},
    {37, "Radio Beacon", nullptr, 108, -1, -1, nullptr},
    {34, "Navaid-White-Green", "Navaid, White/Green", -1, -1, -1, nullptr},
    {35, "Navaid-White-Red", "Navaid, White/Red", -1, -1, -1, nullptr},
    {150, "Boat Ramp", nullptr, 5, 5, -1, nullptr},
    {151, "Campground", nullptr, 8, 11, -1, "j"},
    {152, "Restroom", nullptr, 48, -1, -1, "aj"},
    {153, "Shower", nullptr, 57, -1, -1, nullptr},
    {154, "Drinking Water", nullptr, 21, -1, -1, nullptr},
    {155, "Telephone", nullptr, 63, -1, -1, "y"},
    {156, "Medical Facility", nullptr, 36, 14, -1, "l"},
    {157, "Information", nullptr, 32, -1, -1, nullptr},
    {158, "Parking Area", nullptr, 42, -1, -1, nullptr},
    {159, "Park", nullptr, 41, -1, -1, nullptr},
    {160, "Picnic Area", nullptr, 43, -1, -1, nullptr},
    {161, "Scenic Area", nullptr, 51, -1, -1, "al"},
    {162, "Skiing Area", nullptr, 58, -1, -1, nullptr},
    {163, "Swimming Area", nullptr, 61, -1, -1, nullptr},
    {164, "Dam", nullptr, 19, -1, -1, nullptr},
    {165, "Controlled Area", nullptr, 17, -1, -1, nullptr},
    {166, "Danger Area", nullptr, 112, 9, -1, "z"},
    {167, "Restricted Area", nullptr, 111, -1, -1, nullptr},
    {168, "Null Symbol", nullptr, -1, -1, -1, nullptr},
    {169, "Ball Park", nullptr, 1, -1, -1, nullptr},
    {170, "Car", nullptr, 9, 3, -1, nullptr},
    {171, "Hunting Area", nullptr, 31, 13, -1, "ap"},
    {172, "Shopping Center", nullptr, 55, -1, -1, nullptr},
    {173, "Lodgind", "Lodging", 30, -1, -1, "r"},
    {174, "Mine", nullptr, 38, -1, -1, nullptr},
    {175, "Trail Head", nullptr, 66, -1, -1, nullptr},
    {176, "Truck Stop", nullptr, 67, -1, -1, nullptr},
    {177, "Exit", nullptr, 81, 8, -1, nullptr},
    {178, "Flag", nullptr, 83, 10, -1, nullptr},
    {179, "Circle with X", nullptr, 75, 12, -1, nullptr},
    {8192, "__8192", nullptr, -1, -1, -1, nullptr},
    {8193, "__8193", nullptr, -1, -1, -1, nullptr},
    {8194, "__8194", nullptr, -1, -1, -1, nullptr},
    {8195, "Mile Marker", nullptr, 89, -1, -1, nullptr},
    {8196, "TrackBack Point", "TracBack Point", 65, 15, -1, nullptr},
    {8197, "Golf Course", nullptr, 28, -1, -1, "q"},
    {8198, "City (Small)", nullptr, 15, -1, -1, nullptr},
    {8199, "City (Medium)", nullptr, 14, -1, -1, nullptr},
    {8200, "City (Large)", nullptr, 13, -1, -1, nullptr},
    {8201, "__8201", nullptr, -1, -1, -1, nullptr},
    {8202, "__8202", nullptr, -1, -1, -1, nullptr},
    {8203, "City (Capitol)", nullptr, 76, -1, -1, nullptr},
    {8204, "Amusement Park", nullptr, 71, -1, -1, nullptr},
    {8205, "Bowling", nullptr, 73, -1, -1, nullptr},
    {8206, "Car Rental", nullptr, 74, -1, -1, nullptr},
    {8207, "Car Repair", nullptr, 10, -1, -1, "h"},
    {8208, "Fast Food", nullptr, 22, -1, -1, nullptr},
    {8209, "Fitness Center", nullptr, 82, -1, -1, nullptr},
    {8210, "Movie Theater", nullptr, 90, -1, -1, nullptr},
    {8211, "Museum", nullptr, 91, -1, -1, nullptr},
    {8212, "Pharmacy", nullptr, 106, -1, -1, nullptr},
    {8213, "Pizza", nullptr, 107, -1, -1, nullptr},
    {8214, "Post Office", nullptr, 34, -1, -1, nullptr},
    {8215, "RV Park", nullptr, 49, -1, -1, "af"},
    {8216, "School", nullptr, 52, -1, -1, nullptr},
    {8217, "Stadium", nullptr, 113, -1, -1, nullptr},
    {8218, "Department Store", nullptr, 78, -1, -1, nullptr},
    {8219, "Zoo", nullptr, 116, -1, -1, nullptr},
    {8220, "Convenience Store", nullptr, 17, -1, -1, nullptr},
    {8221, "Live Theater", nullptr, 87, -1, -1, nullptr},
    {8222, "__8222", nullptr, -1, -1, -1, nullptr},
    {8223, "__8223", nullptr, -1, -1, -1, nullptr},
    {8226, "Scales", nullptr, 50, -1, -1, nullptr},
    {8227, "Toll Booth", nullptr, 64, -1, -1, nullptr},
    {8228, "__8228", nullptr, -1, -1, -1, nullptr},
    {8229, "__8229", nullptr, -1, -1, -1, nullptr},
    {8230, "__8230", nullptr, -1, -1, -1, nullptr},
    {8231, "__8231", nullptr, -1, -1, -1, nullptr},
    {8232, "__8232", nullptr, -1, -1, -1, nullptr},
    {8233, "Bridge", nullptr, 6, -1, -1, nullptr},
    {8234, "Building", nullptr, 7, -1, -1, "ab"},
    {8235, "Cementery", "Cemetery", 11, -1, -1, "m"},
    {8236, "Church", nullptr, 12, -1, -1, nullptr},
    {8237, "Civil", nullptr, 16, -1, -1, nullptr},
    {8238, "Crossing", nullptr, 18, -1, -1, nullptr},
    {8239, "Ghost Town", nullptr, 26, -1, -1, nullptr},
    {8240, "Levee", nullptr, 33, -1, -1, nullptr},
    {8241, "Military", nullptr, 37, -1, -1, nullptr},
    {8242, "Oil Field", nullptr, 39, -1, -1, nullptr},
    {8243, "Tunnel", nullptr, 68, -1, -1, nullptr},
    {8244, "Beach", nullptr, 4, -1, -1, nullptr},
    {8245, "Forest", nullptr, 24, -1, -1, nullptr},
    {8246, "Summit", nullptr, 60, -1, -1, nullptr},
    {8247, "__8247", nullptr, -1, -1, -1, nullptr},
    {8248, "__8248", nullptr, -1, -1, -1, nullptr},
    {8249, "Police Office", "Police Station", -1, -1, -1, nullptr},
    {8250, "__8250", nullptr, -1, -1, -1, nullptr},
    {8251, "Snow Skiing", "Ski Resort", -1, -1, -1, nullptr},
    {8252, "Ice Skating", nullptr, -1, -1, -1, nullptr},
    {8253, "Tow Truck", "Wrecker", -1, -1, -1, nullptr},
    {8254, "__8254", nullptr, -1, -1, -1, nullptr},
    {8255, "Closed Box", "Geocache", -1, -1, -1, nullptr},
    {8256, "Open Box", "Geocache Found", -1, -1, -1, nullptr},
    {8284, "Blue Flag", "Reference Point", -1, -1, -1, nullptr},
    {8285, "Green Flag", "Flag, Green", -1, -1, -1, nullptr},
    {8286, "Red Flag", "Flag, Red", -1, -1, -1, nullptr},
    {8287, "Blue Booble", "Pin, Blue", -1, -1, -1, nullptr},
    {8288, "Green Booble", "Pin, Green", -1, -1, -1, nullptr},
    {8289, "Red Booble", "Pin, Red", -1, -1, -1, nullptr},
    {8290, "Blue Cube", "Block, Blue", -1, -1, -1, nullptr},
    {8291, "Green Cube", "Block, Green", -1, -1, -1, nullptr},
    {8292, "Red Cube", "Block, Red", -1, -1, -1, nullptr},
    {8293, "Bike", "Bike Trial", -1, -1, -1, nullptr},
    {8300, "Red Oval", "Oval, Red", -1, -1, -1, nullptr},
    {8301, "Green Oval", "Oval, Green", -1, -1, -1, nullptr},
    {8302, "Blue Oval", "Oval, Blue", -1, -1, -1, nullptr},
    {8353, "Red Triangle", "Triangle, Red", -1, -1, -1, nullptr},
    {16, "Red Square", "Square, Red", -1, -1, -1, nullptr},
    {8303, "Red Rectangle", "Rectangle, Red", -1, -1, -1, nullptr},
    {8294, "Red Circle", "Circle, Red", -1, -1, -1, nullptr},
    {8352, "Green Triangle", "Triangle, Green", -1, -1, -1, nullptr},
    {15, "Green Square", "Square, Green", -1, -1, -1, nullptr},
    {8304, "Green Rectangle", "Rectangle, Green", -1, -1, -1, nullptr},
    {8295, "Green Circle", "Circle, Green", -1, -1, -1, nullptr},
    {8351, "Blue Triangle", "Triangle, Blue", -1, -1, -1, nullptr},
    {8299, "Blue Diamond", "Diamond, Blue", -1, -1, -1, nullptr},
    {8308, "Blue Square", "Square, Blue", -1, -1, -1, nullptr},
    {8305, "Blue Rectangle", "Rectangle, Blue", -1, -1, -1, nullptr},
    {8296, "Blue Circle", "Circle, Blue", -1, -1, -1, nullptr},
    {8282, "Water Hydrant", nullptr, -1, -1, -1, nullptr},
    {191, "Marina", nullptr, -1, -1, -1, nullptr},
    {184, "Anchor Prohibited", nullptr, -1, -1, -1, nullptr},
    {190, "Dock", nullptr, -1, -1, -1, nullptr},
    {192, "Bait and Tackle", nullptr, -1, -1, -1, nullptr},
    {186, "Coast Guard", nullptr, -1, -1, -1, nullptr},
    {181, "Fishing Hot Spot Facility", nullptr, -1, -1, -1, nullptr},
    {187, "Reef", nullptr, -1, -1, -1, nullptr},
    {188, "Weed Bed", nullptr, -1, -1, -1, nullptr},
    {189, "Dropoff", nullptr, -1, -1, -1, nullptr},
    {193, "Stump", nullptr, -1, -1, -1, nullptr},
    {185, "Beacon", nullptr, -1, -1, -1, nullptr},
    {8262, "Contact-Afro", "Contact, Afro", -1, -1, -1, nullptr},
    {8272, "Contact-Alien", "Contact, Alien", -1, -1, -1, nullptr},
    {8258, "Contact-Ball Cap", "Contact, Ball Cap", -1, -1, -1, nullptr},
    {8259, "Contact-Big Ears", "Contact, Big Ears", -1, -1, -1, nullptr},
    {8271, "Contact-Biker", "Contact, Biker", -1, -1, -1, nullptr},
    {8273, "Contact-Bug", "Contact, Bug", -1, -1, -1, nullptr},
    {8274, "Contact-Cat", "Contact, Cat", -1, -1, -1, nullptr},
    {8275, "Contact-Dog", "Contact, Dog", -1, -1, -1, nullptr},
    {8263, "Contact-Dreadlocks", "Contact, Dreadlocks", -1, -1, -1, nullptr},
    {8264, "Contact-Female1", "Contact, Female1", -1, -1, -1, nullptr},
    {8265, "Contact-Female2", "Contact, Female2", -1, -1, -1, nullptr},
    {8266, "Contact-Female3", "Contact, Female3", -1, -1, -1, nullptr},
    {8261, "Contact-Goatee", "Contact, Goatee", -1, -1, -1, nullptr},
    {8268, "Contact-Kung-Fu", "Contact, Kung-Fu", -1, -1, -1, nullptr},
    {8276, "Contact-Pig", "Contact, Pig", -1, -1, -1, nullptr},
    {8270, "Contact-Pirate", "Contact, Pirate", -1, -1, -1, nullptr},
    {8267, "Contact-Ranger", "Contact, Ranger", -1, -1, -1, nullptr},
    {8257, "Contact-Smiley", "Contact, Smiley", -1, -1, -1, nullptr},
    {8260, "Contact-Spike", "Contact, Spike", -1, -1, -1, nullptr},
    {8269, "Contact-Sumo", "Contact, Sumo", -1, -1, -1, nullptr},
    {8309, "Letter A-Red", "Letter A, Red", -1, -1, -1, nullptr},
    {8310, "Letter B-Red", "Letter B, Red", -1, -1, -1, nullptr},
    {8311, "Letter C-Red", "Letter C, Red", -1, -1, -1, nullptr},
    {8312, "Letter D-Red", "Letter D, Red", -1, -1, -1, nullptr},
    {8317, "Letter A-Blue", "Letter A, Blue", -1, -1, -1, nullptr},
    {8318, "Letter B-Blue", "Letter B, Blue", -1, -1, -1, nullptr},
    {8319, "Letter C-Blue", "Letter C, Blue", -1, -1, -1, nullptr},
    {8320, "Letter D-Blue", "Letter D, Blue", -1, -1, -1, nullptr},
    {8313, "Letter A-Green", "Letter A, Green", -1, -1, -1, nullptr},
    {8315, "Letter B-Green", "Letter B, Green", -1, -1, -1, nullptr},
    {8314, "Letter C-Green", "Letter C, Green", -1, -1, -1, nullptr},
    {8316, "Letter D-Green", "Letter D, Green", -1, -1, -1, nullptr},
    {8321, "Number 0-Red", "Number 0, Red", -1, -1, -1, nullptr},
    {8331, "Number 0-Green", "Number 0, Green", -1, -1, -1, nullptr},
    {8341, "Number 0-Blue", "Number 0, Blue", -1, -1, -1, nullptr},
    {8322, "Number 1-Red", "Number 1, Red", -1, -1, -1, nullptr},
    {8332, "Number 1-Green", "Number 1, Green", -1, -1, -1, nullptr},
    {8342, "Number 1-Blue", "Number 1, Blue", -1, -1, -1, nullptr},
    {8323, "Number 2-Red", "Number 2, Red", -1, -1, -1, nullptr},
    {8333, "Number 2-Green", "Number 2, Green", -1, -1, -1, nullptr},
    {8343, "Number 2-Blue", "Number 2, Blue", -1, -1, -1, nullptr},
    {8324, "Number 3-Red", "Number 3, Red", -1, -1, -1, nullptr},
    {8334, "Number 3-Green", "Number 3, Green", -1, -1, -1, nullptr},
    {8344, "Number 3-Blue", "Number 3, Blue", -1, -1, -1, nullptr},
    {8325, "Number 4-Red", "Number 4, Red", -1, -1, -1, nullptr},
    {8335, "Number 4-Green", "Number 4, Green", -1, -1, -1, nullptr},
    {8345, "Number 4-Blue", "Number 4, Blue", -1, -1, -1, nullptr},
    {8326, "Number 5-Red", "Number 5, Red", -1, -1, -1, nullptr},
    {8336, "Number 5-Green", "Number 5, Green", -1, -1, -1, nullptr},
    {8346, "Number 5-Blue", "Number 5, Blue", -1, -1, -1, nullptr},
    {8327, "Number 6-Red", "Number 6, Red", -1, -1, -1, nullptr},
    {8337, "Number 6-Green", "Number 6, Green", -1, -1, -1, nullptr},
    {8347, "Number 6-Blue", "Number 6, Blue", -1, -1, -1, nullptr},
    {8328, "Number 7-Red", "Number 7, Red", -1, -1, -1, nullptr},
    {8338, "Number 7-Green", "Number 7, Green", -1, -1, -1, nullptr},
    {8348, "Number 7-Blue", "Number 7, Blue", -1, -1, -1, nullptr},
    {8329, "Number 8-Red", "Number 8, Red", -1, -1, -1, nullptr},
    {8339, "Number 8-Green", "Number 8, Green", -1, -1, -1, nullptr},
    {8349, "Number 8-Blue", "Number 8, Blue", -1, -1, -1, nullptr},
    {8330, "Number 9-Red", "Number 9, Red", -1, -1, -1, nullptr},
    {8340, "Number 9-Green", "Number 9, Green", -1, -1, -1, nullptr},
    {8350, "Number 9-Blue", "Number 9, Blue", -1, -1, -1, nullptr},
    {16384, "Airport", nullptr, 0, -1, -1, "e"},
    {16385, "__16385", nullptr, -1, -1, -1, nullptr},
    {16386, "__16386", nullptr, -1, -1, -1, nullptr},
    {16387, "__16387", nullptr, -1, -1, -1, nullptr},
    {16388, "Heliport", nullptr, 29, -1, -1, nullptr},
    {16389, "Private Field", nullptr, 45, -1, -1, nullptr},
    {16390, "Soft Field", nullptr, 59, -1, -1, nullptr},
    {16391, "Tall Tower", nullptr, 62, -1, -1, nullptr},
    {16392, "Short Tower", nullptr, 56, -1, -1, nullptr},
    {16393, "Glider Area", nullptr, 27, -1, -1, nullptr},
    {16394, "Ultralight Area", nullptr, 69, -1, -1, nullptr},
    {16395, "Parachute Area", nullptr, 40, -1, -1, nullptr},
    {16396, "__16396", nullptr, -1, -1, -1, nullptr},
    {16397, "__16397", nullptr, -1, -1, -1, nullptr},
    {16398, "__16398", nullptr, -1, -1, -1, nullptr},
    {16399, "__16399", nullptr, -1, -1, -1, nullptr},
    {16400, "__16400", nullptr, -1, -1, -1, nullptr},
    {16401, "__16401", nullptr, -1, -1, -1, nullptr},
    {16402, "Seaplane Base", nullptr, 53, -1, -1, nullptr},
    {-1, "2", nullptr, -1, -1, 50, nullptr},
    {-1, "G", nullptr, -1, -1, 51, nullptr},
    {-1, "4", nullptr, -1, -1, 52, nullptr},
    {-1, "6", nullptr, -1, -1, 54, nullptr},
    {-1, "X", nullptr, -1, -1, 55, nullptr},
    {-1, "8", nullptr, -1, -1, 56, nullptr},
    {-1, "9", nullptr, -1, -1, 57, nullptr},
    {-1, "0", nullptr, -1, -1, 48, nullptr},
    {-1, "1", nullptr, -1, -1, 49, nullptr},
    {-1, "A", nullptr, -1, -1, 65, nullptr},
    {-1, "M", nullptr, -1, -1, 66, nullptr},
    {-1, "C", nullptr, -1, -1, 67, nullptr},
    {-1, "P", nullptr, -1, -1, 68, nullptr},
    {-1, "R", nullptr, -1, -1, 69, nullptr},
    {-1, "U", nullptr, -1, -1, 70, nullptr},
    {-1, "V", nullptr, -1, -1, 71, nullptr},
    {-1, "H", nullptr, -1, -1, 72, nullptr},
    {-1, "I", nullptr, -1, -1, 73, nullptr},
    {-1, "J", nullptr, -1, -1, 74, nullptr},
    {-1, "a", nullptr, -1, -1, -1, "a"},
    {-1, "b", nullptr, -1, -1, -1, "b"},
    {-1, "d", nullptr, -1, -1, -1, "d"},
    {-1, "d", nullptr, -1, -1, -1, "d"},
    {-1, "ramp", nullptr, -1, -1, -1, "k"},
    {-1, "i", nullptr, -1, -1, -1, "i"},
    {-1, "n", nullptr, -1, -1, -1, "n"},
    {-1, "p", nullptr, -1, -1, -1, "p"},
    {-1, "t", nullptr, -1, -1, -1, "t"},
    {-1, "u", nullptr, -1, -1, -1, "u"},
    {-1, "v", nullptr, -1, -1, -1, "v"},
    {-1, "x", nullptr, -1, -1, -1, "x"},
    {-1, "tree", nullptr, -1, -1, -1, "aa"},
    {-1, "factory", nullptr, -1, -1, -1, "ad"},
    {-1, "diving", nullptr, -1, -1, -1, "ae"},
    {-1, "ag", nullptr, -1, -1, -1, "ag"},
    {-1, "binoculars", nullptr, -1, -1, -1, "ah"},
    {-1, "ak", nullptr, -1, -1, -1, "ak"},
    {-1, "an", nullptr, -1, -1, -1, "an"},
    {-1, "am", nullptr, -1, -1, -1, "am"},
};

// The three defaults belong to one row, "Waypoint", whose number, MLR code and Magellan code are
// 18, 53 and "ai". An unknown name written through one of them therefore reads back as "Waypoint";
// if that row's codes change, these constants must change with it.
constexpr int kNumeroPorDefecto = 18; // "Waypoint"
// The value also stands in the "Waypoint" row, so a stored 53 does not tell whether the symbol was
// "Waypoint" or a name without an MLR code.
constexpr int kMlrPorDefecto = 53;
// A string because Magellan codes have one or two letters. It must stay equal to the code in the
// "Waypoint" row, or NameByMagellan would not lead the default back to that name.
constexpr const char* kMagellanPorDefecto = "ai";

// The one comparison used for both program names and GPX names, so that "marina" and "Marina" find
// the same row. Magellan codes do not go through it, because they are matched exactly.
bool Igual(const char* a, const char* b) {
    // A null on either side counts as the empty string. No row has an empty name, so a null key
    // matches nothing and each lookup falls through to its own answer for the unknown.
    return Dstrcmpi(a ? a : "", b ? b : "") == 0;
}

} // namespace

// Gives the bound for walking the table with Row: valid indexes run from 0 to Count() - 1.
int GarminSymbolTable::Count() {
    // The size comes from the array itself, so adding or removing a row needs no second change
    // here. The cast gives the signed type that Row takes as its index.
    return int(std::size(kFilas));
}

// The index is the position in the table, not a Garmin number: Row(11) is "Residence 2" with
// number 181, since that row stands between numbers 10 and 11.
const TGarminIcon& GarminSymbolTable::Row(int i) {
    // The index is not checked, so the caller must keep it below Count(). The reference points
    // into a constant array that lives as long as the program and needs no release.
    return kFilas[i];
}

// Not a strict inverse of NameByNumber, because names repeat: "Marina" stands at 0 and again at
// 191, so 191 gives "Marina", which gives 0 here.
int GarminSymbolTable::NumberByName(const char* nombre) {
    // The scan stops at the name whether or not the row has a Garmin number. "tree" has a row for
    // its Magellan code alone and so gives -1, not 18; a caller that writes the number has to be
    // ready for the negative value.
    for (const TGarminIcon& f : kFilas)
        if (Igual(f.nombre, nombre)) return f.garmin;
    // Reached when no row has the name, which includes null and the empty string. The made-up
    // "_garminID" names of NameByNumber end here too: "_garminID180" becomes 18, and the 180 is
    // not recovered.
    return kNumeroPorDefecto;
}

// Many names share the answer 0, which is also the real small-set number of "Waypoint". "Marina"
// gives 6, while "Bank", whose row has no such number, gives 0 just as an unknown name does.
int GarminSymbolTable::SmallSetByName(const char* nombre) {
    // The first row with the name decides, even when its small-set number is missing; later rows
    // of the same name are not tried, unlike in MlrByName. The -1 marker is turned into 0 here so
    // that it never reaches the caller.
    for (const TGarminIcon& f : kFilas)
        if (Igual(f.nombre, nombre)) return f.pequenyo >= 0 ? f.pequenyo : 0;
    // No row matched. The answer equals the one for a row without a number, so the caller cannot
    // tell the two cases apart.
    return 0;
}

// Where rows share a number, the upper one names it: 34 gives "Navaid-Green-White" although
// "Navaid-White-Green" also has 34, and 181 gives "Residence 2" rather than "Fishing Hot Spot
// Facility". Moving such rows changes the names users get.
DString GarminSymbolTable::NameByNumber(int numero) {
    // The test for a negative number keeps the -1 marker from acting as a number. Without it, a
    // request for -1 would answer "2", the first of the rows that have no Garmin number.
    for (const TGarminIcon& f : kFilas)
        if (f.garmin >= 0 && f.garmin == numero) return DString(f.nombre);
    // Large enough for the longest result: 9 characters of prefix, up to 11 for a 32-bit number
    // with its sign, and the closing zero make 21.
    char t[32];
    // The number is kept in the text so that different unknown symbols stay distinct: 180, which
    // no row has, becomes "_garminID180", and -1 becomes "_garminID-1".
    std::snprintf(t, sizeof t, "_garminID%d", numero);
    return DString(t);
}

// Several names can share a small-set number, so a symbol may change on the way there and back:
// "Danger Area" gives 9 in SmallSetByName, but 9 answers "Skull and Crossbones" here, whose row
// stands higher.
DString GarminSymbolTable::NameBySmallSet(int numero) {
    // Zero is a real number in this set ("Waypoint"), so the test must be >= 0 and not > 0.
    // Without the test, -1 would match "Bell", the first row that has no small-set number.
    for (const TGarminIcon& f : kFilas)
        if (f.pequenyo >= 0 && f.pequenyo == numero) return DString(f.nombre);
    // Unlike NameByNumber, this makes up no name; the caller has to test for the empty string and
    // choose its own substitute.
    return DString();
}

// Shared OziExplorer numbers also go to the upper row: 17 gives "Controlled Area" and not
// "Convenience Store", and 34 gives "Man Overboard" and not "Post Office".
DString GarminSymbolTable::NameByOzi(int numero) {
    // Number 0 is valid and means "Airport", so just the negative marker is shut out. A request
    // for -1 would otherwise answer "Residence 2", the first row without an OziExplorer number.
    for (const TGarminIcon& f : kFilas)
        if (f.ozi >= 0 && f.ozi == numero) return DString(f.nombre);
    // Reached for negative numbers and for gaps in the numbering, such as 44.
    return DString();
}

// Turns a GPX spelling into the program's own: "Diamond, Green" becomes "Green Diamond" and
// "Cemetery" becomes "Cementery". The result must keep the table's spelling, because the other
// lookups search by it.
DString GarminSymbolTable::NameByGpxName(const char* gpx) {
    // NombreGpx stands in with the program's name where a row has no GPX name. This is what the
    // second "Red Square" row is for: "Red Square" matches the first row, which has no GPX name,
    // and "Square, Red" matches the second, both giving "Red Square".
    for (const TGarminIcon& f : kFilas)
        if (Igual(f.NombreGpx(), gpx)) return DString(f.nombre);
    // A foreign symbol name passes through unchanged instead of being lost. So does a program name
    // whose row has a different GPX name: "Green Diamond" matches no GPX name but still comes out
    // right, though with the letter case it came in with. Null becomes an empty string.
    return DString(gpx ? gpx : "");
}

// The single-letter rows make this lookup sensitive to what a row holds: "A" carries an MLR code
// and "a" a Magellan code, yet the two names compare equal.
int GarminSymbolTable::MlrByName(const char* nombre) {
    // Rows without an MLR code are passed over rather than ending the search, so a name shared by
    // several rows is answered by one that has the code. "a" finds the row "A" and gives 65.
    for (const TGarminIcon& f : kFilas)
        if (f.mlr >= 0 && Igual(f.nombre, nombre)) return f.mlr;
    // Covers both an unknown name and a known one without a code: "Bank" is in the table but still
    // gives 53.
    return kMlrPorDefecto;
}

// Codes in the table need not equal the character of their name: 66 gives "M" and 55 gives "X".
// The table must therefore be searched before the code is taken as a character.
DString GarminSymbolTable::NameByMlr(int codigo) {
    // Without the test for a negative code, -1 would match the very first row, "Marina", which has
    // no MLR code.
    for (const TGarminIcon& f : kFilas)
        if (f.mlr >= 0 && f.mlr == codigo) return DString(f.nombre);
    DString t;
    // The conversion keeps just one byte, so codes are expected to fit in a char. The way back is
    // not assured: 75 gives "K", which MlrByName does not know and turns into 53, while 88 gives
    // "X", which it turns into 55.
    t << char(codigo);
    return t;
}

// The codes have one or two letters and come back as text: "Marina" gives "w" and "Restaurant"
// gives "ac".
DString GarminSymbolTable::MagellanByName(const char* nombre) {
    // The null test does two jobs: it keeps a null from being made into the result, and it lets
    // the search go on to a later row of the same name. "A" first meets the MLR row "A", which has
    // no Magellan code, and is then answered by the row "a".
    for (const TGarminIcon& f : kFilas)
        if (f.magellan != nullptr && Igual(f.nombre, nombre)) return DString(f.magellan);
    // Also the answer for a known name without a Magellan code, such as "Bell", which then reads
    // back as "Waypoint".
    return DString(kMagellanPorDefecto);
}

// The whole code has to match, not its first letter: "a" gives the name "a", while "ai" gives
// "Waypoint" and "aa" gives "tree".
DString GarminSymbolTable::NameByMagellan(const char* codigo) {
    // The null test must come first, since strcmp may not be given a null pointer and many rows
    // have no code. A null key becomes the empty string, which equals no code in the table. Case
    // counts here, so "W" does not find "Marina" as "w" does.
    for (const TGarminIcon& f : kFilas)
        if (f.magellan != nullptr && std::strcmp(f.magellan, codigo ? codigo : "") == 0) return DString(f.nombre);
    // The unknown code itself is not handed back, unlike in NameByMlr, so a caller that wants to
    // keep it must do so before the call.
    return DString();
}
