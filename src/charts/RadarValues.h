#ifndef RADAR_VALUES_H
#define RADAR_VALUES_H

// The eleven radar values of a chart: five shape measures in 0..1 (stream,
// voltage, air, freeze, chaos) and six counts (taps, jumps, holds, mines,
// hands, rolls). -1 means unknown.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"

class XmlNode;
class XmlSink;

struct RadarValues
{
	float m_fValues[NUM_RADAR_CATEGORIES];

	RadarValues() { Zero(); }
	void Zero();
	void MakeUnknown();

	float &operator[]( RadarCategory rc ) { return m_fValues[rc]; }
	float operator[]( RadarCategory rc ) const { return m_fValues[rc]; }
	RadarValues &operator+=( const RadarValues &other );
	bool operator==( const RadarValues &other ) const;
	bool operator!=( const RadarValues &other ) const { return !(*this == other); }

	// "%.3f" of each value, joined by ",".
	CStdString ToString() const;
	// Reads that form back; false (unchanged) unless it holds eleven numbers.
	bool FromString( const CStdString &sValues );

	// "RadarValues" with one child per category, named as the category.
	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Categories missing from the node are left as they are.
	void LoadFromNode( const XmlNode *pNode );
};

#endif
