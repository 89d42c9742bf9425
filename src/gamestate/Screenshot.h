#ifndef SCREENSHOT_H
#define SCREENSHOT_H

// A screenshot a profile keeps: its file, the file's MD5 digest and the
// score in force when it was taken.

#include "gamestate/HighScore.h"

class Screenshot
{
public:
	CStdString sFileName; // under the profile's "Screenshots/"
	CStdString sMD5;
	HighScore highScore;

	XmlNode *CreateNode() const;
	void LoadFromNode( const XmlNode *pNode );
};

#endif
