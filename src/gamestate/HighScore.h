#ifndef HIGH_SCORE_H
#define HIGH_SCORE_H

// One recorded result of one player on one chart or trail, as profiles keep
// it in their lists and files.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "charts/RadarValues.h"
#include "core/DateTime.h"

class XmlNode;
class XmlSink;

class HighScore
{
public:
	CStdString m_sName; // or a fill-in marker ("#P1#") until name entry
	Grade m_Grade = GRADE_NO_DATA;
	int m_iScore = 0;
	float m_fPercentDP = 0;
	float m_fSurviveSeconds = 0;
	CStdString m_sModifiers;
	DateTime m_DateTime;
	CStdString m_sPlayerGuid, m_sMachineGuid;
	int m_iProductID = 0;
	int m_iTapNoteScores[NUM_TAP_NOTE_SCORES] = {};
	int m_iHoldNoteScores[NUM_HOLD_NOTE_SCORES] = {};
	RadarValues m_RadarValues;
	float m_fLifeRemainingSeconds = 0;

	// Ranks at least as high as the other: by dance points with
	// "PercentageScoring" on, else by score; a tie goes to the better grade.
	bool operator>=( const HighScore &other ) const;
	bool operator==( const HighScore &other ) const;

	// Whether the name is a marker that name entry will replace.
	bool IsFillInMarker() const;
	static bool IsFillInMarker( const CStdString &sName );
	static CStdString GetFillInMarker( int iPlayer ); // "#P1#", "#P2#"

	// The name, or the theme's [HighScore] "EmptyName" when it is empty.
	CStdString GetDisplayName() const;

	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Reads the children present; the grade always (a missing one, or
	// anything outside 0..20, becomes Failed). Numbers that are out of range
	// or not finite keep their reset values.
	void LoadFromNode( const XmlNode *pNode );
};

#endif
