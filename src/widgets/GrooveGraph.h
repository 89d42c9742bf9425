#ifndef GROOVE_GRAPH_H
#define GROOVE_GRAPH_H

// The radar's alternative on the music selection: one mountain per radar
// category, each a stack of six triangles (one per difficulty, Edit at the
// back) as high as that category's value in the song's chart of that
// difficulty. A difficulty the song lacks has the value -1: its triangle
// points down.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"

class Song;

class GrooveGraph: public ActorFrame
{
public:
	enum { NUM_SHOWN_RADAR_CATEGORIES = 5 };

	GrooveGraph();
	~GrooveGraph() override;

	// Null: every triangle points down.
	void ShowSong( const Song *pSong );
	void PlayTweenOn() {}
	void PlayTweenOff() {}

	class Mountain: public Actor
	{
	public:
		Mountain();
		void UpdateInternal( float fDeltaTime ) override;
		void DrawPrimitives() override;
		// A change during a running blend starts from the last target.
		void SetValues( const float fValues[NUM_DIFFICULTIES] );
		float GetValue( Difficulty dc ) const;

	private:
		float m_fPercentTowardNew = 0;
		float m_fValuesNew[NUM_DIFFICULTIES];
		float m_fValuesOld[NUM_DIFFICULTIES];
	};

	const Mountain &GetMountain( int i ) const { return m_Mountains[i]; }
	// Whether the theme shows category i.
	bool IsMountainShown( int i ) const { return m_bShown[i]; }

private:
	Sprite m_sprBase;
	Mountain m_Mountains[NUM_SHOWN_RADAR_CATEGORIES];
	bool m_bShown[NUM_SHOWN_RADAR_CATEGORIES] = {};
};

#endif
