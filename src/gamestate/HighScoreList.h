#ifndef HIGH_SCORE_LIST_H
#define HIGH_SCORE_LIST_H

// The scores of one chart, trail or ranking category, best first, with the
// play count and the date last played.

#include "gamestate/HighScore.h"
#include <vector>

class XmlSink;

class HighScoreList
{
public:
	std::vector<HighScore> vHighScores;
	int iNumTimesPlayed = 0;
	DateTime dtLastPlayed;

	void Init();
	// Inserts before the first entry the score ranks at least as high as;
	// iIndexOut gets the place when it made the list (machine lists hold
	// "MaxHighScoresPerListForMachine", players' "...ForPlayer"), else stays.
	// A player's list is trimmed at once, a machine list only by ClampSize.
	void AddHighScore( const HighScore &hs, int &iIndexOut, bool bIsMachine );
	void IncrementPlayCount( const DateTime &dtLastPlayed );
	const HighScore &GetTopScore() const;
	// Keeps the best entry of each name; empty names and fill-in markers
	// name nobody, so all of them stay.
	void RemoveAllButOneOfEachName();
	void ClampSize( bool bIsMachine );

	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Entries with a score of 0 are dropped.
	void LoadFromNode( const XmlNode *pNode );

	static int GetMaxSize( bool bIsMachine );
};

#endif
