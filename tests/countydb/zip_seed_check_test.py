#!/usr/bin/env python3
"""The ZIP code seed's check finds a table whose counties are out of the order of their
shares, or whose rows differ from the crosswalk's counties and the shares' newer ones."""
import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_zip_seed as seed  # noqa: E402


class ZipSeedCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.counties = seed.Counties()
        cls.crosswalk = seed.read_crosswalk(seed.CROSSWALK, cls.counties)
        cls.shares = seed.county_shares(seed.read_shares(seed.SHARES), cls.counties)
        cls.table = seed.read_table()

    def faults_with(self, zip_code, counties):
        """The check's faults with the code's rows replaced by the counties given."""
        rows = [r for r in self.table if r[0] == zip_code]
        place, sigla = rows[0][1], rows[0][2]
        table = [r for r in self.table if r[0] != zip_code] + [(zip_code, place, sigla, c) for c in counties]
        faults, _ = seed.check(table, self.crosswalk, self.counties.award, self.shares)
        return faults

    def test_the_delivered_table_passes(self):
        self.assertEqual(seed.check(self.table, self.crosswalk, self.counties.award, self.shares)[0], [])

    def test_counties_out_of_the_order_of_their_shares(self):
        cases = [
            # (code, rows, the fault's beginning)
            ("77494", ["HARRIS", "FORT BEND", "WALLER"], "77494: first county HARRIS holds 6.99% of the people, "
                                                         "FORT BEND 85.08%"),
            ("77494", ["FORT BEND", "HARRIS", "WALLER"], "77494: counties FORT BEND/HARRIS/WALLER not in the order"),
            ("22030", ["FAIRFAX CITY", "FAIRFAX"], "22030: first county FAIRFAX CITY holds 23.93%"),
            ("30317", ["FULTON", "DEKALB"], "30317: first county FULTON holds 0.2%"),
            # A county where none of the code's people live goes last.
            ("39837", ["MILLER", "BAKER", "DECATUR", "SEMINOLE", "EARLY"], "39837: counties"),
            # A county newer than the crosswalk, out of order as any other.
            ("80020", ["BOULDER", "BROOMFIELD", "JEFFERSON", "ADAMS"], "80020: first county BOULDER"),
        ]
        for zip_code, counties, fault in cases:
            with self.subTest(zip_code=zip_code, counties=counties):
                faults = self.faults_with(zip_code, counties)
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(fault), faults)

    def test_codes_without_shares_keep_any_order(self):
        # A post-office-box code, and a Connecticut code (shares of planning regions only).
        self.assertNotIn("60567", self.shares)
        self.assertEqual(self.faults_with("60567", ["WILL", "DUPAGE"]), [])
        self.assertNotIn("06010", self.shares)
        self.assertEqual(self.faults_with("06010", ["LITCHFIELD", "HARTFORD"]), [])

    def test_rows_of_a_county_the_crosswalk_never_names(self):
        # Where its share gives it people it is a row; elsewhere only where it stays first.
        self.assertTrue(self.faults_with("80020", ["BOULDER", "JEFFERSON", "ADAMS"])[0].startswith("80020: rows"))
        self.assertTrue(self.faults_with("80031", ["ADAMS", "JEFFERSON", "BROOMFIELD"])[0].startswith("80031: rows"))
        self.assertEqual(self.faults_with("80038", ["BROOMFIELD", "BOULDER"]), [])


if __name__ == "__main__":
    unittest.main()
