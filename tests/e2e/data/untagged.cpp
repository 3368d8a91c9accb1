// Helpers whose pages are not written yet: tags, but no function tag.

// @description Counts the words of a text.
// @param text: the text
// @return the number of words
int CountWords(const char* text);
