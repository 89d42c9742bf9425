#ifndef COLUMN_BLENDER_H
#define COLUMN_BLENDER_H

// Deals the notes of a chart out to new columns at random. Notes of one row
// stay on one row and holds keep their length: a note only goes to a column
// that no hold covers there, so every blend keeps the note count of each row.

#include "core/global.h"
#include "core/RandomGenerator.h"
#include <vector>

class NoteData;

class ColumnBlender
{
public:
	enum Mode
	{
		SHUFFLE,  // one random column permutation, never the identity, for the whole range
		SPOOKY,   // a new permutation each measure
		SUPER,    // each row's notes to random free columns
		SMART     // as SUPER, preferring columns the previous row left free, so streams gain no jacks
	};
	explicit ColumnBlender( int iSeed );
	void Blend( NoteData &nd, Mode mode, int iStartIndex, int iEndIndex );

private:
	std::vector<int> RandomOrder( int iNum );
	RandomGenerator m_Random;
};

#endif
