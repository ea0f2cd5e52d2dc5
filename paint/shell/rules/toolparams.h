// The tool request of a document (registered tool name, parameter text and parameter
// format): its fields, and taking the text and format apart value by value and converting
// each value for the tool interface. Pure code, no windows.
#pragma once

constexpr int kToolValueSize = 32;       // a value text or a conversion, with terminator
constexpr int kToolConvertedSize = 128;  // a converted value

enum ToolParamStep {
    TOOLPARAM_END = 0,        // the text or the format is complete
    TOOLPARAM_VALUE = 1,      // a value and a conversion were taken
    TOOLPARAM_TOO_LONG = 2,   // a value or conversion does not fit its 32-byte buffer
};

// One step over both cursors (they move past what was taken). value and conversion are
// 32-byte buffers; on TOOLPARAM_TOO_LONG they hold nothing usable.
ToolParamStep NextToolParameter(const char** text, const char** format, char* value, char* conversion);

// TRUE while a value and a conversion were taken (a value too long also ends the list).
int ParseToolParameters(char** text, char** format, char* value, char* conversion);

// Converts one value by its conversion ("%d", "%s", "%c", "%p", "%r") into out (128
// bytes). FALSE for an unknown conversion or a list of numbers that ends too early.
int ConvertToolParameter(const char* value, const char* conversion, void* out);

// Buffers of the document's tool request.
constexpr int kToolRequestName = 64;
constexpr int kToolRequestText = 80;

// Copies a tool request field into its fixed buffer; 0 (and an empty buffer) when it does
// not fit.
int SetToolRequestField(char* buffer, int size, const char* text);
