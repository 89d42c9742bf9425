#include "core/global.h"
#include "charts/ColumnBlender.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include <algorithm>

ColumnBlender::ColumnBlender( int iSeed ):
	m_Random( iSeed )
{
}

std::vector<int> ColumnBlender::RandomOrder( int iNum )
{
	std::vector<int> ai( iNum );
	for( int i = 0; i < iNum; ++i )
		ai[i] = i;
	for( int i = iNum - 1; i > 0; --i )
		std::swap( ai[i], ai[m_Random( i + 1 )] );
	return ai;
}

void ColumnBlender::Blend( NoteData &nd, Mode mode, int iStartIndex, int iEndIndex )
{
	const int iNumTracks = nd.GetNumTracks();
	const std::vector<NoteDataUtil::Cell> aCells = NoteDataUtil::TakeCells( nd, iStartIndex, iEndIndex );
	std::vector<int> aiOrder = RandomOrder( iNumTracks );
	// A shuffle that kept every column would look like no shuffle at all.
	while( mode == SHUFFLE && iNumTracks > 1 && std::is_sorted( aiOrder.begin(), aiOrder.end() ) )
		aiOrder = RandomOrder( iNumTracks );
	std::vector<bool> abUsed( iNumTracks ), abUsedLastRow( iNumTracks );
	int iMeasure = -1;
	NoteDataUtil::TrackCursors cursors( nd );

	for( size_t i = 0; i < aCells.size(); )
	{
		const int iRow = aCells[i].iRow;
		if( mode == SPOOKY && iRow / ROWS_PER_MEASURE != iMeasure )
		{
			iMeasure = iRow / ROWS_PER_MEASURE;
			aiOrder = RandomOrder( iNumTracks );
		}
		else if( mode == SUPER || mode == SMART )
		{
			aiOrder = RandomOrder( iNumTracks );
			if( mode == SMART )
				std::stable_partition( aiOrder.begin(), aiOrder.end(), [&]( int c ) { return !abUsedLastRow[c]; } );
		}

		std::fill( abUsed.begin(), abUsed.end(), false );
		auto IsFree = [&]( int c ) { return !abUsed[c] && !cursors.IsHoldNoteAtRow( c, iRow ); };
		for( ; i < aCells.size() && aCells[i].iRow == iRow; ++i )
		{
			// The permutations send each column to its own place; the others
			// take the first free column of this row's order.
			int iTo = mode == SHUFFLE || mode == SPOOKY ? aiOrder[aCells[i].iTrack] : -1;
			if( iTo == -1 || !IsFree( iTo ) )
			{
				const auto it = std::find_if( aiOrder.begin(), aiOrder.end(), IsFree );
				// Only holds kept from outside the range can fill a row; the
				// note then ends one of them.
				iTo = it != aiOrder.end() ? *it : (int) (std::find( abUsed.begin(), abUsed.end(), false ) - abUsed.begin());
			}
			abUsed[iTo] = true;
			cursors.PlaceNote( iTo, iRow, aCells[i].tn );
		}
		abUsedLastRow = abUsed;
	}
}
